#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// An HLS playlist (RFC 8216) as far as a download of it needs: a master
// playlist's variants, or a media playlist's segments with their byte
// ranges, keys, init sections and discontinuities. Pure: bytes and the
// playlist's own address in, a value out.

// A byte range of a resource; length -1 for the whole of it.
struct HlsRange {
    qint64 offset = 0;
    qint64 length = -1;
    bool operator==(const HlsRange &) const = default;
};

struct HlsVariant {
    QUrl url;
    qint64 bandwidth = 0;
    int width = 0;
    int height = 0;
    QByteArray codecs;
    // Its sound comes from renditions of its own (EXT-X-MEDIA with a URI).
    bool separateAudio = false;
};

// EXT-X-KEY: what decrypts the segments after it.
struct HlsKey {
    enum class Method { None, Aes128, Other };
    Method method = Method::None;
    QByteArray methodName; // as written ("SAMPLE-AES", ...)
    QUrl url;
    QByteArray iv;        // 16 bytes; empty: the segment's media sequence number
    QByteArray keyFormat; // empty or "identity" for a plain key
};

// EXT-X-MAP: the init section the segments after it need first.
struct HlsMap {
    QUrl url;
    HlsRange range;
    int key = -1; // the key in force where it is named; its IV is then the key's own
};

struct HlsSegment {
    QUrl url;
    HlsRange range;
    double duration = 0;
    qint64 sequence = 0;
    int key = -1; // index into keys; -1: not encrypted
    int map = -1; // index into maps; -1: none
    bool discontinuity = false;
};

struct HlsPlaylist {
    enum class Kind { Invalid, Master, Media };
    Kind kind = Kind::Invalid;
    QString problem; // why it is Invalid

    QList<HlsVariant> variants; // Master

    QList<HlsSegment> segments; // Media, in order
    QList<HlsKey> keys;
    QList<HlsMap> maps;
    bool ended = false; // EXT-X-ENDLIST: no segment comes later (not live)
    double duration() const;
};

// Bounds: a playlist of more is refused as not ours to fetch.
constexpr int kMaxHlsSegments = 100000;
constexpr int kMaxHlsKeys = 10000;

// Reads text, served from base. Addresses are resolved against base.
HlsPlaylist ParseHlsPlaylist(const QByteArray &text, const QUrl &base);

// The variant of a master playlist to fetch for a stream of height (0:
// unknown): that height with the highest bandwidth, else the highest
// bandwidth of all. -1 when there is none.
int PickHlsVariant(const HlsPlaylist &master, int height);

// Why our own fetch leaves a media playlist to yt-dlp (live, keys other than
// AES-128, more than one init section, an address that is not http or
// https, no segments); empty when it fetches it.
QString HlsRefusal(const HlsPlaylist &media);

// What names the segments apart from their addresses (which expire): two
// readings of one playlist agree on it, and a kept download continues only
// from a playlist that agrees.
QByteArray HlsFingerprint(const HlsPlaylist &media);

// The IV of segment at: its own, else its sequence number as 16 bytes big-endian.
QByteArray HlsIv(const HlsPlaylist &media, int at);
