/*
 * Ties the format number found in a stream address to a fixed table of labels, containers and
 * heights. FormatNumber reads the number, FindFormat looks up its entry, and StreamMapQuality
 * copies that entry and the address into a Quality.
 */
#include "pageanalysis/formats.h"

namespace {

// The heights are those the names give: "WebM 1080" names one though no "p" follows it.
const StreamFormat Formats[] = {
    {37, "1080p", "mp4", 1080, 1},
    {22, "720p", "mp4", 720, 2},
    {18, "Medium", "mp4", 0, 3},
    {46, "WebM 1080", "webm", 1080, 4},
    {45, "WebM 720p", "webm", 720, 5},
    {44, "WebM 480p", "webm", 480, 6},
    {43, "WebM 360p", "webm", 360, 7},
    {38, "WebM (Original)", "webm", 0, 8},
    {35, "480p", "flv", 480, 9},
    {34, "360p", "flv", 360, 10},
    {6, "240p", "flv", 240, 11},
    {5, "240p", "flv", 240, 12},
    {13, "Mobile Low Quality", "3gp", 0, 13},
    {17, "Mobile Medium Quality", "3gp", 0, 14},
    {36, "Mobile High Quality", "3gp", 0, 15},
};

} // namespace

// The pointer leads into a constant table, so it stays valid for the whole run and is not the
// caller's to free.
const StreamFormat *FindFormat(int number) {
    for (const StreamFormat &f : Formats)
        if (f.number == number)
            return &f;
    return nullptr;
}

int FormatNumber(const QByteArray &address) {
    int number = 0;
    const qsizetype p = address.indexOf("itag=");
    if (p >= 0) {
        // The match guarantees that p + 5 is within the address, and qMin shortens the window near
        // its end. Six digits at most also keep number far from overflowing an int.
        for (char c : QByteArrayView(address).sliced(p + 5).first(
                 qMin<qsizetype>(6, address.size() - p - 5)))
            if (c >= '1' && c <= '9')
                number = number * 10 + (c - '0');
    }
    return number;
}

Quality StreamMapQuality(const StreamFormat &format, const QByteArray &address) {
    Quality q;
    q.source = QualitySource::StreamMap;
    q.id = QString::number(format.number);
    q.name = QString::fromLatin1(format.name);
    q.container = format.container;
    // Stays 0 for a format whose name gives no height.
    q.height = format.height;
    q.url = address;
    return q;
}
