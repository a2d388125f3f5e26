#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What one download keeps beside picture and sound: the user's choice, as
// the window's download options or tavrix-cli's options give it, carried
// by the queue item and the DownloadRequest.
struct ExtrasChoice {
    // Subtitle languages by code ("en", "de"); {"all"} for every language
    // the page offers; empty (the default): none.
    QStringList subtitles;
    bool automaticCaptions = false; // captions count where a language has no subtitles
    bool subtitlesBeside = false;   // files beside the result even where it could hold them
    bool subtitlesOnly = false;     // only the subtitle files: no picture, no sound
    bool chapters = true;           // embedded in every result that can hold them
    bool splitChapters = false;     // one file per chapter, in a folder named after the title

    bool wantsSubtitles() const { return !subtitles.isEmpty(); }
    bool allSubtitles() const { return subtitles == QStringList{QStringLiteral("all")}; }

    friend bool operator==(const ExtrasChoice &, const ExtrasChoice &) = default;
};

// "en,de" (spaces allowed, each code letters, digits, '-' or '_'), "all";
// nothing for anything else.
std::optional<QStringList> ParseSubtitleLanguages(const QString &text);
