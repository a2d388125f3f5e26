/*
 * Carries the extras defaults between an ExtrasChoice and "name=value" lines. Reading starts from
 * a default-built choice and lets ReadKeyValueFile hand each name and value to a callback, which
 * changes a field only once its value has passed the check. Writing builds a line for each stored
 * name and merges these into the old content. The two sides share nothing but the names, so a new
 * setting needs both a branch in the reader and an entry in the writer.
 */
#include "core/extrassettings.h"

#include "core/settingsfile.h"

namespace {

// Strict on purpose of keeping defaults: "true", "01" or an empty value returns false and leaves
// *to as it was.
bool flag(const QByteArray &value, bool *to) {
    if (value != "0" && value != "1")
        return false;
    *to = value == "1";
    return true;
}

// line("chapters", true) gives "chapters=1"; flag() accepts just the two endings made here.
QByteArray line(const char *name, bool on) {
    return QByteArray(name) + (on ? "=1" : "=0");
}

} // namespace

ExtrasChoice ReadExtrasSettings(const QString &path, QString *warning) {
    ExtrasChoice choice;
    ReadKeyValueFile(
        path,
        [&](const QByteArray &name, const QByteArray &value) {
            if (name == "subtitles") {
                // An empty list is written as "subtitles=", so the empty value has to be taken
                // here as "none" before the parser, which wants codes or "all", sees it.
                if (value.isEmpty()) {
                    choice.subtitles.clear();
                    return true;
                }
                const std::optional<QStringList> codes =
                    ParseSubtitleLanguages(QString::fromUtf8(value));
                if (codes)
                    choice.subtitles = *codes;
                return codes.has_value();
            }
            if (name == "autosubs")
                return flag(value, &choice.automaticCaptions);
            if (name == "subsbeside")
                return flag(value, &choice.subtitlesBeside);
            if (name == "chapters")
                return flag(value, &choice.chapters);
            if (name == "splitchapters")
                return flag(value, &choice.splitChapters);
            if (name == "sponsor") {
                const auto mode = ParseSponsorMode(QString::fromUtf8(value));
                if (mode)
                    choice.sponsor.mode = *mode;
                return mode.has_value();
            }
            if (name == "sponsorcategories") {
                const auto categories = ParseSponsorCategories(QString::fromUtf8(value));
                if (categories)
                    choice.sponsor.categories = *categories;
                return categories.has_value();
            }
            if (name == "sponsorapi") {
                // Trimmed before the check, so that the address checked is exactly the one stored.
                const QString api = QString::fromUtf8(value).trimmed();
                if (!IsSponsorApiAddress(api))
                    return false;
                choice.sponsor.api = api;
                return true;
            }
            // An unknown name gets the same answer as a bad value.
            return false;
        },
        QStringLiteral("subtitles=en,de or all, autosubs, subsbeside, chapters, splitchapters "
                       "=0 or 1, sponsor=off, mark or cut, sponsorcategories=sponsor,intro,... "
                       "or all, sponsorapi=an http(s) address"),
        warning);
    return choice;
}

// The section is not written either, so a choice read back covers the whole video.
bool WriteExtrasSettings(const QString &path, const ExtrasChoice &choice) {
    return WriteSettingsFile(path, [&](const QByteArray &old) {
        return MergeSettingLines(
            old,
            {{"subtitles", "subtitles=" + choice.subtitles.join(QLatin1Char(',')).toUtf8()},
             {"autosubs", line("autosubs", choice.automaticCaptions)},
             {"subsbeside", line("subsbeside", choice.subtitlesBeside)},
             {"chapters", line("chapters", choice.chapters)},
             {"splitchapters", line("splitchapters", choice.splitChapters)},
             {"sponsor", "sponsor=" + SponsorModeName(choice.sponsor.mode).toUtf8()},
             {"sponsorcategories",
              "sponsorcategories=" + choice.sponsor.categories.join(QLatin1Char(',')).toUtf8()},
             {"sponsorapi", "sponsorapi=" + choice.sponsor.api.toUtf8()}},
            KeyValueName);
    });
}
