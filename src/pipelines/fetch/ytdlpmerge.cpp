/*
 * Builds the ffmpeg argument list that joins two downloads; the order of the two -i options
 * matters, because the -map options address the picture as input 0 and the sound as input 1.
 */
#include "pipelines/fetch/ytdlpmerge.h"

namespace {

QString FileArgument(const QString &path) {
    return QStringLiteral("file:") + path;
}

} // namespace

QStringList MergeArguments(const QString &video, const QString &audio, const QString &output) {
    return {QStringLiteral("-nostdin"), QStringLiteral("-y"),    QStringLiteral("-i"),
            FileArgument(video),        QStringLiteral("-i"),    FileArgument(audio),
            QStringLiteral("-map"),     QStringLiteral("0:v:0"), QStringLiteral("-map"),
            QStringLiteral("1:a:0"),    QStringLiteral("-c"),    QStringLiteral("copy"),
            FileArgument(output)};
}
