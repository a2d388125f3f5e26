#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

// A part of a video by its times in seconds; end < 0 for the video's end.
struct Section {
    double start = 0;
    double end = -1;

    bool toEnd() const { return end < 0; }
    friend bool operator==(const Section &, const Section &) = default;
};

// Sponsor segments (SponsorBlock's): what a download does with the parts of
// a video that its viewers marked, off unless the user asks.
struct SponsorChoice {
    enum class Mode { Off, Mark, Cut };
    Mode mode = Mode::Off;
    // Categories by the API's names ("sponsor", "selfpromo", ...), in the
    // order of KnownSponsorCategories.
    QStringList categories = DefaultSponsorCategories();
    // The API's base address: {api}/api/skipSegments/... is asked.
    QString api = DefaultSponsorApi();

    bool on() const { return mode != Mode::Off; }
    static QStringList DefaultSponsorCategories() {
        return {QStringLiteral("sponsor"), QStringLiteral("selfpromo"),
                QStringLiteral("interaction")};
    }
    static QString DefaultSponsorApi() { return QStringLiteral("https://sponsor.ajay.app"); }
    friend bool operator==(const SponsorChoice &, const SponsorChoice &) = default;
};

// The segment categories the API knows, in its order: sponsor, selfpromo,
// interaction, intro, outro, preview, music_offtopic, filler.
QStringList KnownSponsorCategories();
// A category's title as a chapter shows it: "Sponsor", "Self-promotion", ...
QString SponsorCategoryTitle(const QString &category);
// "sponsor,intro" (spaces allowed, known names only, "all" for every one):
// the categories in their known order; nothing for anything else.
std::optional<QStringList> ParseSponsorCategories(const QString &text);
// "off", "mark", "cut", and back; nothing for anything else.
std::optional<SponsorChoice::Mode> ParseSponsorMode(const QString &text);
QString SponsorModeName(SponsorChoice::Mode mode);
// An http or https address with a host and nothing after its path: a base
// the API's paths are put after.
bool IsSponsorApiAddress(const QString &text);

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
    std::optional<Section> section; // only this part of the video
    SponsorChoice sponsor;          // sponsor segments marked as chapters or cut out

    bool wantsSubtitles() const { return !subtitles.isEmpty(); }
    bool allSubtitles() const { return subtitles == QStringList{QStringLiteral("all")}; }

    friend bool operator==(const ExtrasChoice &, const ExtrasChoice &) = default;
};

// The choice in a saved queue item, and back; what a saved object lacks or
// holds wrongly keeps its default.
QJsonObject ExtrasToJson(const ExtrasChoice &choice);
ExtrasChoice ExtrasFromJson(const QJsonObject &object);

// "en,de" (spaces allowed, each code letters, digits, '-' or '_'), "all";
// nothing for anything else.
std::optional<QStringList> ParseSubtitleLanguages(const QString &text);

// "START-END", each time [[h:]m:]s (seconds may have decimals, minutes and
// seconds below 60 after a larger unit), END also "end"; START before END.
// Nothing for anything else.
std::optional<Section> ParseSection(const QString &text);
// As a file name shows it: "1m30s-3m45s", "1h2m5s-end", "0s-12.5s".
QString SectionLabel(const Section &section);
// As ParseSection reads it: "1:30-3:45", "1:02:05-end", "0:00-0:12.5".
QString SectionText(const Section &section);

// The chapters that fall in the section, moved to its start: those wholly
// outside go, those across an edge are cut at it.
template <typename Chapters>
Chapters ChaptersInSection(const Chapters &chapters, const std::optional<Section> &section) {
    if (!section)
        return chapters;
    Chapters inside;
    for (auto chapter : chapters) {
        const double end = section->toEnd() ? chapter.end : std::min(chapter.end, section->end);
        const double start = std::max(chapter.start, section->start);
        if (end - start <= 0.0005)
            continue;
        chapter.start = start - section->start;
        chapter.end = end - section->start;
        inside.append(chapter);
    }
    return inside;
}
