#include "pageanalysis/formats.h"

namespace {

const StreamFormat Formats[] = {
    {37, "1080p - MP4", 1},
    {22, "720p - MP4", 2},
    {18, "Medium - MP4", 3},
    {46, "WebM 1080 - WebM", 4},
    {45, "WebM 720p - WebM", 5},
    {44, "WebM 480p - WebM", 6},
    {43, "WebM 360p - WebM", 7},
    {38, "WebM (Original) - WebM", 8},
    {35, "480p - FLV", 9},
    {34, "360p - FLV", 10},
    {6, "240p - FLV", 11},
    {5, "240p - FLV", 12},
    {13, "Mobile Low Quality - 3GP", 13},
    {17, "Mobile Medium Quality - 3GP", 14},
    {36, "Mobile High Quality - 3GP", 15},
};

} // namespace

const StreamFormat *FindFormat(int number) {
    for (const StreamFormat &f : Formats)
        if (f.number == number)
            return &f;
    return nullptr;
}

QString QualityLabel(const QByteArray &address, int &slot) {
    int number = 0;
    const qsizetype p = address.indexOf("itag=");
    if (p >= 0) {
        for (char c : QByteArrayView(address).sliced(p + 5).first(
                 qMin<qsizetype>(6, address.size() - p - 5)))
            if (c >= '1' && c <= '9')
                number = number * 10 + (c - '0');
    }
    const StreamFormat *format = FindFormat(number);
    slot = format ? format->slot : -1;
    if (!format)
        return QStringLiteral("Unknown");
    // Made once, then shared: a page may hold a great many streams.
    static const QStringList labels = [] {
        QStringList all;
        for (const StreamFormat &f : Formats)
            all << QString::fromLatin1(f.label);
        return all;
    }();
    return labels[format - Formats];
}
