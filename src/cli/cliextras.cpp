/*
 * Turns the subtitle, chapter, section and sponsor options of a command line into an ExtrasChoice.
 * ExtrasOptions declares them to the parser; once that has parsed, ExtrasOptionsSet tells whether
 * one was given and ReadExtrasOptions checks and stores their values. Errors travel as text: an
 * empty string means the options were accepted, anything else is the reason to refuse the command
 * line. Saved settings are consulted for the sponsor choice alone.
 */
#include "cli/cliextras.h"
#include <QCoreApplication>

#include "core/extrassettings.h"
#include "core/fileutil.h"

namespace {

// Written without the dashes, as QCommandLineParser expects, and used for both declaring and
// looking up, so the two can't differ.
const QString kSubs = QStringLiteral("subs");
const QString kAutoSubs = QStringLiteral("auto-subs");
const QString kSubsBeside = QStringLiteral("subs-beside");
const QString kSubsOnly = QStringLiteral("subs-only");
const QString kSplitChapters = QStringLiteral("split-chapters");
const QString kSection = QStringLiteral("section");
const QString kSponsor = QStringLiteral("sponsor-segments");
const QString kSponsorCategories = QStringLiteral("sponsor-categories");
const QString kSponsorApi = QStringLiteral("sponsor-api");

// The sponsor options; the categories and the API's address not given come
// from extras.cfg, else their defaults.
QString readSponsor(const QCommandLineParser &parser, SponsorChoice *sponsor) {
    // Without a mode the categories and the address would do nothing, so giving them alone is an
    // error instead of being ignored. With none of the three given, the sponsor choice stays as
    // the caller passed it.
    if (!parser.isSet(kSponsor)) {
        if (parser.isSet(kSponsorCategories) || parser.isSet(kSponsorApi))
            return QStringLiteral("--sponsor-categories and --sponsor-api need "
                                  "--sponsor-segments mark or cut");
        return {};
    }
    const std::optional<SponsorChoice::Mode> mode = ParseSponsorMode(parser.value(kSponsor));
    if (!mode)
        return QStringLiteral("--sponsor-segments takes mark or cut");
    // Read after the mode is known to be valid, so a run without --sponsor-segments doesn't touch
    // the settings file. The saved mode is not taken over: the one on the command line decides.
    const SponsorChoice saved =
        ReadExtrasSettings(SettingsFolder() + ExtrasSettingsName(), nullptr).sponsor;
    sponsor->mode = *mode;
    sponsor->categories = saved.categories;
    sponsor->api = saved.api;
    // A given list replaces the saved one whole, with no merging: two saved categories and one on
    // the command line leave just that one.
    if (parser.isSet(kSponsorCategories)) {
        const std::optional<QStringList> categories =
            ParseSponsorCategories(parser.value(kSponsorCategories));
        if (!categories)
            return QStringLiteral("--sponsor-categories takes ") +
                   KnownSponsorCategories().join(QLatin1Char(',')) +
                   QStringLiteral(" or some of them, or all");
        sponsor->categories = *categories;
    }
    if (parser.isSet(kSponsorApi)) {
        // Trimmed before the test, so the address that is checked is exactly the one that is kept.
        sponsor->api = parser.value(kSponsorApi).trimmed();
        if (!IsSponsorApiAddress(sponsor->api))
            return QStringLiteral("--sponsor-api takes an http or https address");
    }
    return {};
}

} // namespace

QList<QCommandLineOption> ExtrasOptions() {
    // The options with a value name (LANGS, START-END and so on) require a value; the others are
    // plain switches.
    return {QCommandLineOption(kSubs, {}, QStringLiteral("LANGS")),
            QCommandLineOption(kAutoSubs),
            QCommandLineOption(kSubsBeside),
            QCommandLineOption(kSubsOnly),
            QCommandLineOption(kSplitChapters),
            QCommandLineOption(kSection, {}, QStringLiteral("START-END")),
            QCommandLineOption(kSponsor, {}, QStringLiteral("MODE")),
            QCommandLineOption(kSponsorCategories, {}, QStringLiteral("LIST")),
            QCommandLineOption(kSponsorApi, {}, QStringLiteral("URL"))};
}

// An option added to ExtrasOptions has to be added here too, or giving it alone would go
// unnoticed.
bool ExtrasOptionsSet(const QCommandLineParser &parser) {
    return parser.isSet(kSubs) || parser.isSet(kAutoSubs) || parser.isSet(kSubsBeside) ||
           parser.isSet(kSubsOnly) || parser.isSet(kSplitChapters) || parser.isSet(kSection) ||
           parser.isSet(kSponsor) || parser.isSet(kSponsorCategories) || parser.isSet(kSponsorApi);
}

// The parser must have parsed already. The choice is filled as the options are read, so after an
// error it may be half changed and should not be used. The first problem found is the one
// reported.
QString ReadExtrasOptions(const QCommandLineParser &parser, ExtrasChoice *choice) {
    if (parser.isSet(kSubs)) {
        const std::optional<QStringList> languages = ParseSubtitleLanguages(parser.value(kSubs));
        if (!languages)
            return QCoreApplication::translate("CliExtras",
                                               "--subs takes language codes, as in en,de, or all");
        choice->subtitles = *languages;
    }
    // The switches are overwritten even when absent, whereas the languages and the section keep
    // the caller's values unless their option is given.
    choice->automaticCaptions = parser.isSet(kAutoSubs);
    choice->subtitlesBeside = parser.isSet(kSubsBeside);
    choice->subtitlesOnly = parser.isSet(kSubsOnly);
    choice->splitChapters = parser.isSet(kSplitChapters);
    if (parser.isSet(kSection)) {
        // A range that can't be parsed leaves the section empty, which is what the next test looks
        // for. 1:30-3:45 runs from second 90 to second 225.
        choice->section = ParseSection(parser.value(kSection));
        if (!choice->section)
            return QCoreApplication::translate("CliExtras",
                                               "--section takes START-END, each [[h:]m:]s, END "
                                               "also end, START before END, as in 1:30-3:45");
    }
    if (const QString cause = readSponsor(parser, &choice->sponsor); !cause.isEmpty())
        return cause;
    // Combinations are judged after the single values, when the whole choice is known.
    if (choice->splitChapters && choice->subtitlesOnly)
        return QCoreApplication::translate("CliExtras",
                                           "--split-chapters and --subs-only exclude each other");
    // Has to follow the reading of --subs, which supplies the languages these three switches act
    // on.
    if (!choice->wantsSubtitles() &&
        (choice->automaticCaptions || choice->subtitlesBeside || choice->subtitlesOnly))
        return QCoreApplication::translate(
            "CliExtras", "--auto-subs, --subs-beside and --subs-only need --subs LANGS");
    return {};
}

// Descriptions start after 21 characters, continuation lines included, and the last line ends in a
// newline too.
QString ExtrasUsage() {
    return QStringLiteral(
        "  --subs LANGS       keep the subtitles of these languages (en,de; all: every one),\n"
        "                     embedded in MP4, M4V, MKV and WebM results, else beside\n"
        "                     the file as Title.LANG.srt\n"
        "  --auto-subs        automatic captions count where a language has no subtitles\n"
        "  --subs-beside      write the subtitles beside the file, never embedded\n"
        "  --subs-only        download only the subtitle files\n");
}
