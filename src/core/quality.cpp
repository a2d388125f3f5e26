/*
 * Turns what a check learned about a stream into the words a user sees. Quality::label() builds on
 * extension() and, for the codec, on CodecOf and CodecName, which map a raw codec string to a
 * family and the family to a name. Nothing is cached: a label is made anew from the fields on each
 * call.
 */
#include "core/quality.h"

VideoCodec CodecOf(const QByteArray &vcodec) {
    if (vcodec.isEmpty())
        return VideoCodec::Unknown;
    if (vcodec.startsWith("avc") || vcodec.startsWith("h264"))
        return VideoCodec::H264;
    if (vcodec.startsWith("vp09") || vcodec.startsWith("vp9"))
        return VideoCodec::Vp9;
    if (vcodec.startsWith("vp8"))
        return VideoCodec::Vp8;
    if (vcodec.startsWith("hvc") || vcodec.startsWith("hev") || vcodec.startsWith("h265"))
        return VideoCodec::Hevc;
    if (vcodec.startsWith("av01") || vcodec.startsWith("av1"))
        return VideoCodec::Av1;
    return VideoCodec::Other;
}

QString CodecName(VideoCodec codec) {
    switch (codec) {
    case VideoCodec::H264:
        return QStringLiteral("H.264");
    case VideoCodec::Vp8:
        return QStringLiteral("VP8");
    case VideoCodec::Vp9:
        return QStringLiteral("VP9");
    case VideoCodec::Hevc:
        return QStringLiteral("HEVC");
    case VideoCodec::Av1:
        return QStringLiteral("AV1");
    case VideoCodec::Unknown:
    case VideoCodec::Other:
        break;
    }
    return {};
}

QString Quality::extension() const {
    if (container == "webm")
        return QStringLiteral("WebM");
    return QString::fromLatin1(container.toUpper());
}

QString Quality::label() const {
    const QString tail = QStringLiteral(" - ") + extension();
    // A name of its own wins over height, codec and HDR.
    if (!name.isEmpty())
        return name + tail;
    if (audioOnly)
        return QStringLiteral("Audio") + tail;
    // Frame rates up to 30 are not named.
    QString text = height <= 0 ? QStringLiteral("Medium")
                               : QString::number(height) + QLatin1Char('p') +
                                     (fps > 30 ? QString::number(fps) : QString());
    // Height 1080, fps 60, codec "vp9", codecNamed and hdr in webm give "1080p60 VP9 HDR - WebM";
    // a codec without a name adds no word.
    if (codecNamed && !CodecName(CodecOf(videoCodec)).isEmpty())
        text += QLatin1Char(' ') + CodecName(CodecOf(videoCodec));
    if (hdr)
        text += QStringLiteral(" HDR");
    return text + tail;
}

QStringList QualityLabels(const QList<Quality> &qualities) {
    QStringList labels;
    labels.reserve(qualities.size());
    for (const Quality &q : qualities)
        labels.append(q.label());
    return labels;
}
