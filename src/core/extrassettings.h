#pragma once

#include "core/extraschoice.h"

#include <QString>

// extras.cfg, beside cfg.txt: the defaults of a download's extras, lines of
// "name=value": subtitles (language codes as "en,de", or "all"; empty for
// none), autosubs, subsbeside, chapters and splitchapters (0 or 1). A
// missing file or name keeps the default (no subtitles, chapters embedded,
// no split). sponsor (off, mark or cut), sponsorcategories (sponsor,intro,
// ... or all) and sponsorapi (the segment API's http(s) base address) are
// the sponsor segments' (off, sponsor,selfpromo,interaction, SponsorBlock's
// public API). *warning says what could not be read, else stays empty.
ExtrasChoice ReadExtrasSettings(const QString &path, QString *warning);
// Writes the defaults, every other line kept; false when it cannot. The
// subtitles-only choice is a download's own and is not stored.
bool WriteExtrasSettings(const QString &path, const ExtrasChoice &choice);

// The file's name in the settings folder.
inline QString ExtrasSettingsName() {
    return QStringLiteral("extras.cfg");
}
