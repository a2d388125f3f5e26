/*
 * Turns a video's subtitles, captions and chapters into JSON arrays inside an object the caller
 * already has, with one helper giving subtitles and captions the same shape.
 */
#include "cli/extrasjson.h"

#include <QJsonArray>

namespace {

QJsonArray languagesJson(const QList<SubtitleLanguage> &languages) {
    QJsonArray list;
    for (const SubtitleLanguage &language : languages) {
        QJsonArray formats;
        for (const SubtitleFile &file : language.files)
            formats.append(QString::fromLatin1(file.ext));
        list.append(QJsonObject{{QStringLiteral("language"), language.code},
                                {QStringLiteral("name"), language.name},
                                {QStringLiteral("formats"), formats}});
    }
    return list;
}

} // namespace

void AddExtrasJson(const VideoExtras &extras, QJsonObject &object) {
    QJsonArray chapters;
    for (const Chapter &chapter : extras.chapters)
        chapters.append(QJsonObject{{QStringLiteral("start"), chapter.start},
                                    {QStringLiteral("end"), chapter.end},
                                    {QStringLiteral("title"), chapter.title}});
    // The three keys are set even when their arrays are empty, so a reader need not test for a
    // missing one; insert replaces a value already under the same key.
    object.insert(QStringLiteral("subtitles"), languagesJson(extras.subtitles));
    object.insert(QStringLiteral("captions"), languagesJson(extras.captions));
    object.insert(QStringLiteral("chapters"), chapters);
}
