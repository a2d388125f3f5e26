#include "cli/cliextras.h"
#include <QCoreApplication>

namespace {

const QString kSubs = QStringLiteral("subs");
const QString kAutoSubs = QStringLiteral("auto-subs");
const QString kSubsBeside = QStringLiteral("subs-beside");
const QString kSubsOnly = QStringLiteral("subs-only");
const QString kSplitChapters = QStringLiteral("split-chapters");
const QString kSection = QStringLiteral("section");

} // namespace

QList<QCommandLineOption> ExtrasOptions() {
    return {QCommandLineOption(kSubs, {}, QStringLiteral("LANGS")),
            QCommandLineOption(kAutoSubs),
            QCommandLineOption(kSubsBeside),
            QCommandLineOption(kSubsOnly),
            QCommandLineOption(kSplitChapters),
            QCommandLineOption(kSection, {}, QStringLiteral("START-END"))};
}

bool ExtrasOptionsSet(const QCommandLineParser &parser) {
    return parser.isSet(kSubs) || parser.isSet(kAutoSubs) || parser.isSet(kSubsBeside) ||
           parser.isSet(kSubsOnly) || parser.isSet(kSplitChapters) || parser.isSet(kSection);
}

QString ReadExtrasOptions(const QCommandLineParser &parser, ExtrasChoice *choice) {
    if (parser.isSet(kSubs)) {
        const std::optional<QStringList> languages = ParseSubtitleLanguages(parser.value(kSubs));
        if (!languages)
            return QCoreApplication::translate("CliExtras",
                                               "--subs takes language codes, as in en,de, or all");
        choice->subtitles = *languages;
    }
    choice->automaticCaptions = parser.isSet(kAutoSubs);
    choice->subtitlesBeside = parser.isSet(kSubsBeside);
    choice->subtitlesOnly = parser.isSet(kSubsOnly);
    choice->splitChapters = parser.isSet(kSplitChapters);
    if (parser.isSet(kSection)) {
        choice->section = ParseSection(parser.value(kSection));
        if (!choice->section)
            return QCoreApplication::translate("CliExtras",
                                               "--section takes START-END, each [[h:]m:]s, END "
                                               "also end, START before END, as in 1:30-3:45");
    }
    if (choice->splitChapters && choice->subtitlesOnly)
        return QCoreApplication::translate("CliExtras",
                                           "--split-chapters and --subs-only exclude each other");
    if (!choice->wantsSubtitles() &&
        (choice->automaticCaptions || choice->subtitlesBeside || choice->subtitlesOnly))
        return QCoreApplication::translate(
            "CliExtras", "--auto-subs, --subs-beside and --subs-only need --subs LANGS");
    return {};
}

QString ExtrasUsage() {
    return QStringLiteral(
        "  --subs LANGS       keep the subtitles of these languages (en,de; all: every one),\n"
        "                     embedded in MP4, M4V, MKV and WebM results, else beside\n"
        "                     the file as Title.LANG.srt\n"
        "  --auto-subs        automatic captions count where a language has no subtitles\n"
        "  --subs-beside      write the subtitles beside the file, never embedded\n"
        "  --subs-only        download only the subtitle files\n");
}
