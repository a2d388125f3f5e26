/*
 * Builds a watch page whose script holds a stream map, together with the labels and title expected
 * from reading it. For each stream, media() forms the address, entry() encodes it and sets the
 * other fields around it, and DemoWatchPage() joins the entries with commas into one string of the
 * ytplayer object. The fields stand in a different order from entry to entry, so a reader of the
 * map has to find them by name.
 */
#include "watchpage.h"

#include <QUrl>

namespace {

// The watch path, the media addresses and the page all take the id from here, so they cannot drift
// apart.
const char *const VideoId = "DMSdemo0001";

// One entry of the stream map: the fields before "url=", the address, the
// fields after it. Fields are joined by the six characters \u0026.
QByteArray entry(const QByteArray &before, const QString &address, const QByteArray &after) {
    QByteArray e = before;
    // Without this test an entry with no leading fields, such as the one for itag 82, would begin
    // with a separator.
    if (!e.isEmpty())
        e += "\\u0026";
    // Encoding keeps the address one single field: its own & becomes %26 and = becomes %3D, so its
    // id is not mistaken for a field of the entry.
    e += "url=" + QUrl::toPercentEncoding(address);
    if (!after.isEmpty())
        e += "\\u0026" + after;
    return e;
}

// `extra` is appended as it is, so it must bring its own leading &. For clip.webm and 43 the part
// after the base is /media/clip.webm?itag=43&id=DMSdemo0001.
QString media(const QString &baseUrl, const QString &file, int itag, const QString &extra = {}) {
    return baseUrl + QStringLiteral("/media/") + file + QStringLiteral("?itag=") +
           QString::number(itag) + QStringLiteral("&id=") + QLatin1String(VideoId) + extra;
}

} // namespace

QString DemoWatchPath() {
    return QStringLiteral("/watch?v=") + QLatin1String(VideoId);
}

// Five labels for seven streams, and not in map order: the 720p one leads here, while itag 22 is
// second in the map.
QStringList DemoWatchLabels() {
    return {QStringLiteral("720p - MP4"), QStringLiteral("Medium - MP4"),
            QStringLiteral("WebM 360p - WebM"), QStringLiteral("360p - FLV"),
            QStringLiteral("Mobile Medium Quality - 3GP")};
}

// Differs from the page's title element on purpose: the entities are decoded, ": " has become "-"
// and the apostrophes have become backticks.
QString DemoWatchTitle() {
    return QStringLiteral("Tavrix Demo-Test Card & Tone `440 Hz` - YouTube");
}

QByteArray DemoWatchPage(const QString &baseUrl) {
    // Already percent-encoded, unlike the addresses. The comma between the codecs has to stay %2C,
    // since a bare comma separates entries of the map.
    const QByteArray mp4Type = "type=video%2Fmp4%3B+codecs%3D%22avc1.42001E%2C+mp4a.40.2%22";
    const QList<QByteArray> streams = {
        entry("quality=medium\\u0026type=video%2Fwebm%3B+codecs%3D%22vp8.0%2C+vorbis%22",
              media(baseUrl, QStringLiteral("clip.webm"), 43), "sig=4A3F.9C21E0\\u0026itag=43"),
        entry("itag=22", media(baseUrl, QStringLiteral("clip.mp4"), 22),
              "sig=22B7.0DD4F1\\u0026quality=hd720\\u0026" + mp4Type),
        entry({}, media(baseUrl, QStringLiteral("clip.mp4"), 82),
              "sig=82C0.11AB07\\u0026itag=82\\u0026quality=medium"),
        entry("quality=hd1080", media(baseUrl, QStringLiteral("clip.mp4"), 37, "&status=403"),
              "sig=37F1.5E60AA\\u0026itag=37"),
        entry("type=video%2Fx-flv", media(baseUrl, QStringLiteral("clip.flv"), 34),
              "sig=3400.77C1D2\\u0026itag=34\\u0026quality=medium"),
        entry("itag=18", media(baseUrl, QStringLiteral("clip.mp4"), 18, "&redirects=1"),
              "quality=medium\\u0026sig=18E2.4B0C93"),
        entry("quality=small\\u0026type=video%2F3gpp",
              media(baseUrl, QStringLiteral("clip.3gp"), 17), "itag=17\\u0026sig=1700.C0FFEE"),
    };
    QByteArray map;
    // The comma goes between entries only, so the map neither starts nor ends with an empty one.
    for (const QByteArray &s : streams)
        map += (map.isEmpty() ? "" : ",") + s;

    const QByteArray id = VideoId;
    QByteArray page;
    page += "<!DOCTYPE html>\n<html lang=\"en\"><head>\n<meta charset=\"utf-8\">\n";
    page += "<title>Tavrix Demo: Test Card &amp; Tone &#39;440 Hz&#39; - YouTube</title>\n";
    page += "<link rel=\"canonical\" href=\"http://www.youtube.com/watch?v=" + id + "\">\n";
    page += "</head><body>\n";
    page += "<h1>Tavrix demo watch page</h1>\n";
    page += "<p>A local imitation of a www.youtube.com watch page, made for trying Tavrix: "
            "copy this page's address and press Check Url.</p>\n";
    page += "<script>\nvar ytplayer = {\"args\": {\"video_id\": \"" + id +
            "\", \"url_encoded_fmt_stream_map\": \"" + map +
            "\", \"length_seconds\": \"3\"}};\n</script>\n";
    page += "<p><a href=\"/watch?v=" + id + "&amp;feature=demo\">This video</a></p>\n";
    page += "</body></html>\n";
    return page;
}
