/*
 * Reads HLS playlists and decides whether a media playlist can be downloaded. ParseHlsPlaylist
 * makes one pass over the lines: tags set state, and the next address line turns it into a variant
 * or a segment. PickHlsVariant then chooses from a master playlist, while HlsRefusal judges a
 * media playlist. HlsFingerprint and HlsIv work on a parsed media playlist, whose segments refer
 * to keys and init sections by index, with -1 for none.
 */
#include "pageanalysis/hlsplaylist.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using Attributes = QHash<QByteArray, QByteArray>;

// NAME=VALUE,NAME="quoted, with commas",... (RFC 8216 4.2); quotes removed.
Attributes ReadAttributes(const QByteArray &list) {
    Attributes attributes;
    qsizetype at = 0;
    while (at < list.size()) {
        const qsizetype equals = list.indexOf('=', at);
        if (equals < 0)
            break;
        const QByteArray name = list.mid(at, equals - at).trimmed().toUpper();
        qsizetype end = equals + 1;
        QByteArray value;
        // A comma within quotes is part of the value, as in CODECS="avc1,mp4a", so the end is
        // searched for from the closing quote on. If that quote is missing, the rest of the list
        // is the value.
        if (end < list.size() && list[end] == '"') {
            const qsizetype close = list.indexOf('"', end + 1);
            const qsizetype stop = close < 0 ? list.size() : close;
            value = list.mid(end + 1, stop - end - 1);
            end = list.indexOf(',', stop);
        } else {
            end = list.indexOf(',', end);
            value = list.mid(equals + 1, (end < 0 ? list.size() : end) - equals - 1).trimmed();
        }
        // A repeated name keeps its last value.
        if (!name.isEmpty())
            attributes.insert(name, value);
        if (end < 0)
            break;
        at = end + 1;
    }
    return attributes;
}

// Empty text, a negative number and one too large for 64 bits all give nullopt, so callers have a
// single failure to handle.
std::optional<qint64> Number(const QByteArray &text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// "N[@O]"; without an offset the range follows *previous of the same resource.
std::optional<HlsRange> ReadRange(const QByteArray &text, const std::optional<HlsRange> &previous) {
    // "1000@500" is 1000 bytes from offset 500; a following "200" without an offset then starts at
    // 500 + 1000 = 1500.
    const qsizetype at = text.indexOf('@');
    const std::optional<qint64> length = Number(at < 0 ? text : text.left(at));
    if (!length || *length == 0)
        return std::nullopt;
    HlsRange range{0, *length};
    if (at >= 0) {
        const std::optional<qint64> offset = Number(text.mid(at + 1));
        if (!offset)
            return std::nullopt;
        range.offset = *offset;
    } else if (previous) {
        // This sum cannot overflow: the previous range either passed the check below or is the {0,
        // 0} given for init sections.
        range.offset = previous->offset + previous->length;
    } else {
        return std::nullopt;
    }
    // Written as a subtraction because offset + length could itself overflow. It keeps the end of
    // a range representable.
    if (range.offset > (std::numeric_limits<qint64>::max() - range.length))
        return std::nullopt;
    return range;
}

QByteArray ReadIv(const QByteArray &text) {
    QByteArray hex = text;
    if (hex.startsWith("0x") || hex.startsWith("0X"))
        hex = hex.mid(2);
    // The length is checked first because rightJustified pads but does not shorten.
    if (hex.isEmpty() || hex.size() > 32)
        return {};
    // QByteArray::fromHex skips characters that are no hex digits, which would shift the rest, so
    // they are refused beforehand.
    for (const char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    // An IV is a 128-bit number, so short ones are filled with zeros on the left: "0x1" becomes
    // fifteen zero bytes and a 1.
    const QByteArray bytes = QByteArray::fromHex(hex.rightJustified(32, '0'));
    return bytes.size() == 16 ? bytes : QByteArray();
}

bool IsWeb(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Starts from an empty playlist, so nothing read before the problem reaches the caller.
HlsPlaylist Invalid(const QString &problem) {
    HlsPlaylist playlist;
    playlist.problem = problem;
    return playlist;
}

} // namespace

double HlsPlaylist::duration() const {
    double sum = 0;
    for (const HlsSegment &segment : segments)
        sum += segment.duration;
    return sum;
}

HlsPlaylist ParseHlsPlaylist(const QByteArray &text, const QUrl &base) {
    QList<QByteArray> lines = text.split('\n');
    // Trimming also removes the carriage return of lines that end in CR LF.
    for (QByteArray &line : lines)
        line = line.trimmed();
    qsizetype first = 0;
    while (first < lines.size() && lines[first].isEmpty())
        ++first;
    QByteArray head = first < lines.size() ? lines[first] : QByteArray();
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.mid(3);
    if (head != "#EXTM3U")
        return Invalid(QStringLiteral("the playlist does not begin with #EXTM3U"));

    // The pending values come from tags and wait for the address line they describe. sequence, key
    // and map carry over from one segment to the next until a tag changes them.
    HlsPlaylist playlist;
    bool master = false;
    bool media = false;
    QSet<QByteArray> audioGroups; // groups whose renditions have addresses of their own
    QList<QByteArray> variantGroups;
    std::optional<HlsVariant> pendingVariant;
    double pendingDuration = -1;
    std::optional<HlsRange> pendingRange;
    std::optional<HlsRange> lastRange; // of the previous segment, for a range without offset
    bool pendingDiscontinuity = false;
    qint64 sequence = 0;
    int key = -1;
    int map = -1;

    for (qsizetype i = first + 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.isEmpty())
            continue;
        if (!line.startsWith('#')) {
            // A relative address is completed from base; an absolute one stays as it is.
            const QUrl url = base.resolved(QUrl::fromEncoded(line));
            if (pendingVariant) {
                pendingVariant->url = url;
                playlist.variants.append(*pendingVariant);
                pendingVariant.reset();
                continue;
            }
            // -1 stands for "no EXTINF seen", as 0 is a valid duration.
            if (pendingDuration < 0)
                continue; // an address without EXTINF is no segment
            if (playlist.segments.size() >= kMaxHlsSegments)
                return Invalid(QStringLiteral("the playlist lists more than %1 segments")
                                   .arg(kMaxHlsSegments));
            HlsSegment segment;
            segment.url = url;
            segment.duration = pendingDuration;
            // Counts up from EXT-X-MEDIA-SEQUENCE, or from 0 without it. HlsIv depends on this
            // number for keys that give no IV.
            segment.sequence = sequence++;
            segment.key = key;
            segment.map = map;
            segment.discontinuity = pendingDiscontinuity;
            if (pendingRange) {
                segment.range = *pendingRange;
                lastRange = pendingRange;
            } else {
                // A segment without a range breaks the chain, so a later byte range without an
                // offset has nothing to follow and fails the playlist.
                lastRange.reset();
            }
            playlist.segments.append(segment);
            pendingDuration = -1;
            pendingRange.reset();
            pendingDiscontinuity = false;
            media = true;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        const QByteArray tag = colon < 0 ? line : line.left(colon);
        const QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
        if (tag == "#EXT-X-STREAM-INF") {
            master = true;
            const Attributes a = ReadAttributes(value);
            HlsVariant variant;
            variant.bandwidth = Number(a.value("BANDWIDTH")).value_or(0);
            const QList<QByteArray> size = a.value("RESOLUTION").toLower().split('x');
            if (size.size() == 2) {
                // Clamped while still 64 bits wide, so the conversion to int cannot overflow.
                // "1280x720" gives 1280 and 720, and an unreadable part gives 0.
                variant.width = int(std::clamp<qint64>(Number(size[0]).value_or(0), 0, 100000));
                variant.height = int(std::clamp<qint64>(Number(size[1]).value_or(0), 0, 100000));
            }
            variant.codecs = a.value("CODECS");
            pendingVariant = variant;
            variantGroups.append(a.value("AUDIO"));
        } else if (tag == "#EXT-X-MEDIA") {
            const Attributes a = ReadAttributes(value);
            // A rendition without a URI has its sound inside the variant's own stream, so its
            // group does not count as separate audio.
            if (a.value("TYPE") == "AUDIO" && a.contains("URI"))
                audioGroups.insert(a.value("GROUP-ID"));
        } else if (tag == "#EXTINF") {
            bool ok = false;
            const double duration = value.left(value.indexOf(',')).trimmed().toDouble(&ok);
            // An unreadable, infinite or negative duration becomes 0, not -1, so the segment is
            // still listed.
            pendingDuration = ok && std::isfinite(duration) && duration >= 0 ? duration : 0;
        } else if (tag == "#EXT-X-BYTERANGE") {
            // Without an offset it follows the previous segment's range.
            pendingRange = ReadRange(value, lastRange);
            if (!pendingRange)
                return Invalid(
                    QStringLiteral("the playlist has a byte range it cannot be read by: ") +
                    QString::fromLatin1(value.left(40)));
        } else if (tag == "#EXT-X-MEDIA-SEQUENCE") {
            sequence = Number(value).value_or(0);
        } else if (tag == "#EXT-X-DISCONTINUITY") {
            pendingDiscontinuity = true;
        } else if (tag == "#EXT-X-ENDLIST") {
            playlist.ended = true;
        } else if (tag == "#EXT-X-KEY") {
            const Attributes a = ReadAttributes(value);
            HlsKey k;
            k.methodName = a.value("METHOD");
            // An unknown or missing method is kept as Other along with its name, which HlsRefusal
            // puts in its message.
            k.method = k.methodName == "NONE"      ? HlsKey::Method::None
                       : k.methodName == "AES-128" ? HlsKey::Method::Aes128
                                                   : HlsKey::Method::Other;
            // NONE ends encryption for what follows. It adds no entry, so the key list holds just
            // the methods that encrypt.
            if (k.method == HlsKey::Method::None) {
                key = -1;
                continue;
            }
            if (playlist.keys.size() >= kMaxHlsKeys)
                return Invalid(
                    QStringLiteral("the playlist names more than %1 keys").arg(kMaxHlsKeys));
            k.url = base.resolved(QUrl::fromEncoded(a.value("URI")));
            if (a.contains("IV")) {
                k.iv = ReadIv(a.value("IV"));
                // An unreadable IV must not be left empty: HlsIv would take that for "none given"
                // and use the sequence number, which decrypts to wrong bytes.
                if (k.iv.isEmpty())
                    return Invalid(
                        QStringLiteral("the playlist has a key IV it cannot be read by"));
            }
            k.keyFormat = a.value("KEYFORMAT");
            playlist.keys.append(k);
            key = int(playlist.keys.size() - 1);
        } else if (tag == "#EXT-X-MAP") {
            const Attributes a = ReadAttributes(value);
            HlsMap m;
            m.url = base.resolved(QUrl::fromEncoded(a.value("URI")));
            if (a.contains("BYTERANGE")) {
                // The range {0, 0} as predecessor makes a length without an offset start at the
                // beginning of the resource: "720" is bytes 0 to 719.
                const std::optional<HlsRange> range =
                    ReadRange(a.value("BYTERANGE"), HlsRange{0, 0});
                if (!range)
                    return Invalid(QStringLiteral("the playlist has an init section range it "
                                                  "cannot be read by"));
                m.range = *range;
            }
            // The key in force at this tag; a key named further down applies to later segments but
            // not to this init section.
            m.key = key;
            // Init sections share the limit set for keys.
            if (playlist.maps.size() >= kMaxHlsKeys)
                return Invalid(QStringLiteral("the playlist names too many init sections"));
            playlist.maps.append(m);
            map = int(playlist.maps.size() - 1);
        }
    }
    if (master && media)
        return Invalid(QStringLiteral("the playlist lists both variants and segments"));
    // An EXT-X-MEDIA tag may stand below the variants that name its group, so separateAudio can be
    // settled only after all lines are read.
    if (master) {
        playlist.kind = HlsPlaylist::Kind::Master;
        for (qsizetype i = 0; i < playlist.variants.size() && i < variantGroups.size(); ++i)
            playlist.variants[i].separateAudio =
                !variantGroups[i].isEmpty() && audioGroups.contains(variantGroups[i]);
        if (playlist.variants.isEmpty())
            return Invalid(QStringLiteral("the master playlist names no variant"));
        return playlist;
    }
    // A text with neither variants nor segments also ends up here; HlsRefusal turns it down.
    playlist.kind = HlsPlaylist::Kind::Media;
    return playlist;
}

// The first pass admits just the variants of the wanted height, and the second, run if none was
// found, admits all; the highest bandwidth wins. With 1080 at 5M, 720 at 2M and 720 at 3M, a
// height of 720 gives index 2, while 480 or 0 gives index 0. Without variants the result is -1.
int PickHlsVariant(const HlsPlaylist &master, int height) {
    int best = -1;
    for (int pass = 0; pass < 2 && best < 0; ++pass)
        for (int i = 0; i < int(master.variants.size()); ++i) {
            const HlsVariant &v = master.variants[i];
            if (pass == 0 && (height <= 0 || v.height != height))
                continue;
            // The test for best < 0 comes first because -1 is no index. On equal bandwidth the
            // earlier variant stays.
            if (best < 0 || v.bandwidth > master.variants[best].bandwidth)
                best = i;
        }
    return best;
}

// An empty string means the playlist is accepted; otherwise the first obstacle found is named. All
// listed keys are checked, whether or not a segment uses them.
QString HlsRefusal(const HlsPlaylist &media) {
    if (media.kind != HlsPlaylist::Kind::Media)
        return media.problem.isEmpty() ? QStringLiteral("it is no media playlist") : media.problem;
    if (!media.ended)
        return QStringLiteral("the playlist is live (no EXT-X-ENDLIST)");
    if (media.segments.isEmpty())
        return QStringLiteral("the playlist lists no segment");
    for (const HlsKey &key : media.keys) {
        if (key.method != HlsKey::Method::Aes128)
            return QStringLiteral("its segments are encrypted with ") +
                   QString::fromLatin1(key.methodName.left(40));
        // An absent KEYFORMAT means "identity", where the key's address serves the 16 key bytes
        // themselves.
        if (!key.keyFormat.isEmpty() && key.keyFormat != "identity")
            return QStringLiteral("its key is of the format ") +
                   QString::fromLatin1(key.keyFormat.left(60));
        if (!IsWeb(key.url))
            return QStringLiteral("its key's address is not http or https");
    }
    if (media.maps.size() > 1)
        return QStringLiteral("it has more than one init section");
    for (const HlsMap &map : media.maps) {
        if (!IsWeb(map.url))
            return QStringLiteral("an init section's address is not http or https");
        // A segment can fall back on its sequence number for the IV, but an init section has no
        // such number.
        if (map.key >= 0 && media.keys[map.key].iv.isEmpty())
            return QStringLiteral("its init section is encrypted without an IV");
    }
    for (const HlsSegment &segment : media.segments)
        if (!IsWeb(segment.url))
            return QStringLiteral("a segment's address is not http or https");
    return {};
}

// Identifies the list of segments across fetches. Host, directory and query of a segment's address
// are left out, so a renewed token gives the same result, while a changed order, duration, range
// or IV alters it. The first 32 hex digits keep 128 bits of the hash.
QByteArray HlsFingerprint(const HlsPlaylist &media) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(media.segments.size()));
    for (const HlsSegment &s : media.segments) {
        // The separators keep neighbouring numbers apart: offset 1 with length 23 would otherwise
        // hash like 12 with 3. Three fixed decimals give a duration the same text each time.
        hash.addData(QByteArray::number(s.duration, 'f', 3) + ' ' +
                     QByteArray::number(s.range.offset) + ' ' + QByteArray::number(s.range.length) +
                     ' ' + QByteArray::number(s.key) + ' ' + QByteArray::number(s.map) +
                     (s.discontinuity ? " d" : "") + ';');
        // The file name names the segment; the rest of an address may carry
        // a token that expires.
        hash.addData(s.url.fileName(QUrl::FullyEncoded).toUtf8());
    }
    for (const HlsKey &key : media.keys)
        hash.addData(key.iv.toHex() + ';');
    return hash.result().toHex().left(32);
}

// at must be an index into segments. An IV given with the key is used as it is, for all segments
// under that key.
QByteArray HlsIv(const HlsPlaylist &media, int at) {
    const HlsSegment &segment = media.segments[at];
    if (segment.key >= 0 && !media.keys[segment.key].iv.isEmpty())
        return media.keys[segment.key].iv;
    // Without one the IV is the sequence number, big-endian, in the last eight of the 16 bytes:
    // for 258 (0x0102) byte 15 is 2 and byte 14 is 1.
    QByteArray iv(16, '\0');
    quint64 n = quint64(segment.sequence);
    for (int i = 15; i >= 8; --i) {
        iv[i] = char(n & 0xff);
        n >>= 8;
    }
    return iv;
}
