#pragma once

#include "core/chapter.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// One file a subtitle language comes in: its format (yt-dlp's ext: "vtt",
// "srt", "ttml", "json3", ...) and its http(s) address.
struct SubtitleFile {
    QByteArray ext;
    QString url;
};

// The subtitles of one language: its code as the page gives it ("en",
// "de", "pt-BR"), the name the page gives it ("English") and its files, in
// yt-dlp's order. Languages come in the order of their codes.
struct SubtitleLanguage {
    QString code;
    QString name;
    QList<SubtitleFile> files;
};

// What a video carries beside its picture and sound, as yt-dlp read it:
// subtitles made by people, automatic captions, and chapters.
struct VideoExtras {
    QList<SubtitleLanguage> subtitles;
    QList<SubtitleLanguage> captions; // automatic_captions
    ChapterList chapters;

    bool isEmpty() const { return subtitles.isEmpty() && captions.isEmpty() && chapters.isEmpty(); }
};

// Reads subtitles, automatic_captions and chapters of one video of yt-dlp's
// answer. A language code is kept only when it is safe in a file name
// (letters, digits, '-' and '_', at most 35); yt-dlp's live chat replay is
// no subtitle and is left out, as is every file whose address is not http
// or https. Chapters are kept in order of their start when both times are
// finite, the start at or after 0 and the end after it; an end yt-dlp leaves
// out is the next chapter's start, else the video's duration.
VideoExtras ReadVideoExtras(const QJsonObject &video);

// The codes of languages, in their order: "en, de".
QString LanguageCodes(const QList<SubtitleLanguage> &languages);

// The check's log lines for what the video carries; none when it carries nothing.
QStringList ExtrasLogLines(const VideoExtras &extras);
