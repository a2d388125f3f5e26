/*
 * Builds the JSON that describes a single media file from nothing but its address and media type;
 * no request is made. The name in the address supplies the title and, if it is a known media
 * extension, the format. Otherwise the type decides, first by the table and then by its own
 * subtype.
 */
#include "pageanalysis/directmedia.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QUrl>

#include <utility>

namespace {

// The media types a direct address commonly carries, and their extensions.
constexpr std::pair<const char *, const char *> kTypes[] = {
    {"video/mp4", "mp4"},   {"video/webm", "webm"},     {"video/x-flv", "flv"},
    {"video/3gpp", "3gp"},  {"video/quicktime", "mov"}, {"video/x-matroska", "mkv"},
    {"video/mp2t", "ts"},   {"video/ogg", "ogv"},       {"video/x-msvideo", "avi"},
    {"audio/mpeg", "mp3"},  {"audio/mp4", "m4a"},       {"audio/x-m4a", "m4a"},
    {"audio/aac", "aac"},   {"audio/ogg", "ogg"},       {"audio/opus", "opus"},
    {"audio/webm", "weba"}, {"audio/flac", "flac"},     {"audio/x-flac", "flac"},
    {"audio/wav", "wav"},   {"audio/x-wav", "wav"},     {"audio/vnd.wave", "wav"},
};

// Wider than the table above: "m4v" and "oga" are accepted from a name though no type maps to
// them.
const char *const kMediaExtensions[] = {"mp4", "m4v",  "webm", "flv",  "3gp", "mov", "mkv",
                                        "ts",  "ogv",  "avi",  "mp3",  "m4a", "aac", "ogg",
                                        "oga", "opus", "weba", "flac", "wav"};

} // namespace

QJsonObject DirectMediaInfo(const QString &address, const QByteArray &mediaType) {
    const QUrl url(address);
    // The path excludes the query, and completeBaseName drops just the last suffix:
    // "/a/clip.v2.mp4?x=1" gives the stem "clip.v2" and the extension "mp4".
    const QFileInfo name(url.path(QUrl::FullyDecoded));
    QString stem = name.completeBaseName();
    if (stem.isEmpty())
        stem = url.host();
    QString ext = name.suffix().toLower();
    bool known = false;
    for (const char *e : kMediaExtensions)
        known = known || ext == QLatin1String(e);
    if (!known) {
        // A suffix like "php" says nothing about the media and must not survive: "/get.php" sent
        // as video/mp4 becomes "mp4".
        ext.clear();
        for (const auto &[type, e] : kTypes)
            if (mediaType == type)
                ext = QLatin1String(e);
        // A type outside the table lends its subtype, so "video/x-foo" gives "x-foo". Without a
        // slash indexOf is -1 and the whole text is used.
        if (ext.isEmpty())
            ext = QString::fromLatin1(mediaType.mid(mediaType.indexOf('/') + 1));
    }
    QJsonObject format{{QStringLiteral("format_id"), ext},
                       {QStringLiteral("url"), address},
                       {QStringLiteral("ext"), ext},
                       {QStringLiteral("protocol"), url.scheme().toLower()}};
    if (mediaType.startsWith("audio/"))
        format.insert(QStringLiteral("vcodec"), QStringLiteral("none"));
    return {{QStringLiteral("id"), stem},
            {QStringLiteral("title"), stem},
            {QStringLiteral("direct"), true},
            {QStringLiteral("extractor"), QStringLiteral("generic")},
            {QStringLiteral("extractor_key"), QStringLiteral("Generic")},
            {QStringLiteral("webpage_url"), address},
            {QStringLiteral("ext"), ext},
            {QStringLiteral("formats"), QJsonArray{format}}};
}
