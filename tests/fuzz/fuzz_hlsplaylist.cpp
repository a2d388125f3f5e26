#include "fuzzcheck.h"
#include "pageanalysis/hlsplaylist.h"

// The HLS playlist reader on any bytes: what it offers for a download is
// always within bounds and always an http or https address.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const QUrl base(QStringLiteral("https://cdn.example/v/index.m3u8"));
    const HlsPlaylist p = ParseHlsPlaylist(text, base);
    const QString refusal = HlsRefusal(p);
    FUZZ_CHECK(p.segments.size() <= kMaxHlsSegments);
    FUZZ_CHECK(p.keys.size() <= kMaxHlsKeys);
    switch (p.kind) {
    case HlsPlaylist::Kind::Invalid:
        FUZZ_CHECK(!p.problem.isEmpty() && !refusal.isEmpty());
        break;
    case HlsPlaylist::Kind::Master: {
        FUZZ_CHECK(!p.variants.isEmpty() && p.segments.isEmpty());
        const int at = PickHlsVariant(p, 720);
        FUZZ_CHECK(at >= 0 && at < p.variants.size());
        break;
    }
    case HlsPlaylist::Kind::Media:
        FUZZ_CHECK(p.variants.isEmpty());
        break;
    }
    if (!refusal.isEmpty())
        return 0;
    // A playlist our fetch takes: every piece can be asked for as it stands.
    FUZZ_CHECK(p.kind == HlsPlaylist::Kind::Media && p.ended && !p.segments.isEmpty());
    FUZZ_CHECK(p.maps.size() <= 1);
    const auto web = [](const QUrl &url) {
        return (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
               !url.host().isEmpty();
    };
    for (int i = 0; i < p.segments.size(); ++i) {
        const HlsSegment &s = p.segments[i];
        FUZZ_CHECK(web(s.url));
        FUZZ_CHECK(s.duration >= 0);
        FUZZ_CHECK(s.range.length == -1 || (s.range.length > 0 && s.range.offset >= 0));
        FUZZ_CHECK(s.key >= -1 && s.key < p.keys.size());
        FUZZ_CHECK(s.map >= -1 && s.map < p.maps.size());
        FUZZ_CHECK(s.key < 0 || HlsIv(p, i).size() == 16);
    }
    for (const HlsMap &map : p.maps)
        FUZZ_CHECK(web(map.url) && map.key >= -1 && map.key < p.keys.size() &&
                   (map.key < 0 || p.keys[map.key].iv.size() == 16));
    for (const HlsKey &key : p.keys)
        FUZZ_CHECK(key.method == HlsKey::Method::Aes128 && web(key.url));
    FUZZ_CHECK(HlsFingerprint(p).size() == 32);
    return 0;
}
