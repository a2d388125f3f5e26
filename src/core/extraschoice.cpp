/*
 * Parses, prints and stores the choices for a download's extras: subtitles, chapters, a time
 * section and sponsor segments. The parsers refuse a bad text as a whole instead of keeping its
 * good parts. ExtrasToJson writes sections and sponsor modes with the same text functions that
 * ExtrasFromJson's parsers understand. Reading JSON runs the stored values through those parsers
 * again, so a damaged entry falls back to its default without failing the rest.
 */
#include "core/extraschoice.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace {

// Reads seconds with optional minutes and hours before them: "1:02:03.5" gives 3600 + 120 + 3.5 =
// 3723.5.
std::optional<double> parseTime(const QString &text) {
    static const QRegularExpression time(
        QStringLiteral("^(?:(?:(\\d+):)?(\\d+):)?(\\d+(?:\\.\\d+)?)$"));
    const QRegularExpressionMatch m = time.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const bool hours = m.hasCaptured(1), minutes = m.hasCaptured(2);
    // A part that is absent captures an empty text, which converts to 0 and adds nothing to the
    // sum.
    const double h = m.captured(1).toDouble(), min = m.captured(2).toDouble();
    const double s = m.captured(3).toDouble();
    // A part is limited to below 60 only when a larger unit stands before it: "90" and "90:00" are
    // accepted, "1:75" and "1:60:00" are not.
    if ((minutes && s >= 60) || (hours && min >= 60))
        return std::nullopt;
    return h * 3600 + min * 60 + s;
}

// Writes a time with unit letters and no colons: 3723.5 becomes "1h2m3.5s", 3600 becomes "1h0m0s"
// and 45 becomes "45s".
QString timeLabel(double seconds) {
    const qint64 whole = qint64(std::floor(seconds));
    // The seconds within the minute with their fraction put back: for 3723.5 that is 0.5 + 3 =
    // 3.5.
    const double rest = seconds - double(whole) + double(whole % 60);
    QString label;
    if (whole >= 3600)
        label += QString::number(whole / 3600) + QLatin1Char('h');
    if (whole >= 60)
        label += QString::number(whole / 60 % 60) + QLatin1Char('m');
    return label + QString::number(rest, 'g', 10) + QLatin1Char('s');
}

// The colon form that parseTime reads: 3723.5 becomes "1:02:03.5" and 65 becomes "1:05". Minutes
// are padded to two digits only behind hours, seconds in either case.
QString timeText(double seconds) {
    const qint64 whole = qint64(std::floor(seconds));
    const double rest = seconds - double(whole) + double(whole % 60);
    const QString secondsText =
        (rest < 10 ? QStringLiteral("0") : QString()) + QString::number(rest, 'g', 10);
    if (whole >= 3600)
        return QStringLiteral("%1:%2:")
                   .arg(whole / 3600)
                   .arg(whole / 60 % 60, 2, 10, QLatin1Char('0')) +
               secondsText;
    return QString::number(whole / 60) + QLatin1Char(':') + secondsText;
}

struct SponsorCategory {
    const char *name;
    const char *title;
};

// The order here is also the order in which ParseSponsorCategories returns its names, whatever
// order the user typed.
constexpr SponsorCategory kSponsorCategories[] = {
    {"sponsor", "Sponsor"},
    {"selfpromo", "Self-promotion"},
    {"interaction", "Interaction reminder"},
    {"intro", "Intro"},
    {"outro", "Outro"},
    {"preview", "Preview"},
    {"music_offtopic", "Non-music part"},
    {"filler", "Filler"},
};

} // namespace

QStringList KnownSponsorCategories() {
    QStringList names;
    for (const SponsorCategory &category : kSponsorCategories)
        names << QString::fromLatin1(category.name);
    return names;
}

QString SponsorCategoryTitle(const QString &category) {
    for (const SponsorCategory &known : kSponsorCategories)
        if (category == QLatin1String(known.name))
            return QString::fromLatin1(known.title);
    // An unknown name serves as its own title, so a caller gets something to show.
    return category;
}

// Accepts "all" only as the whole text. One unknown name refuses the list, and so does an empty
// text, since splitting it yields one empty name.
std::optional<QStringList> ParseSponsorCategories(const QString &text) {
    if (text.trimmed() == QLatin1String("all"))
        return KnownSponsorCategories();
    QStringList asked;
    for (const QString &part : text.split(QLatin1Char(',')))
        asked << part.trimmed();
    const QStringList known = KnownSponsorCategories();
    for (const QString &name : std::as_const(asked))
        if (!known.contains(name))
            return std::nullopt;
    // Walking the known names instead of the asked ones sorts the result and drops repeats:
    // "outro,sponsor,outro" gives sponsor, outro.
    QStringList categories;
    for (const QString &name : known)
        if (asked.contains(name))
            categories << name;
    return categories;
}

// Compares with what SponsorModeName prints, so the spellings live in one place; a new mode has to
// be added to this list as well.
std::optional<SponsorChoice::Mode> ParseSponsorMode(const QString &text) {
    for (const SponsorChoice::Mode mode :
         {SponsorChoice::Mode::Off, SponsorChoice::Mode::Mark, SponsorChoice::Mode::Cut})
        if (text.trimmed() == SponsorModeName(mode))
            return mode;
    return std::nullopt;
}

QString SponsorModeName(SponsorChoice::Mode mode) {
    switch (mode) {
    case SponsorChoice::Mode::Mark:
        return QStringLiteral("mark");
    case SponsorChoice::Mode::Cut:
        return QStringLiteral("cut");
    case SponsorChoice::Mode::Off:
        break;
    }
    return QStringLiteral("off");
}

// Asks for an absolute http or https address with a host. A port or path may be present, but user
// info, a query or a fragment refuses it.
bool IsSponsorApiAddress(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && !url.hasQuery() && !url.hasFragment() &&
           url.userInfo().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Splits at the first dash: "1:00-2:30" gives 60 and 150, "90-end" gives 90 and -1, where -1
// stands for the end of the video. Both sides are required, so "-30" and "30-" are refused.
std::optional<Section> ParseSection(const QString &text) {
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return std::nullopt;
    const std::optional<double> start = parseTime(text.left(dash));
    const QString endText = text.mid(dash + 1).trimmed();
    const bool toEnd = endText.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0;
    const std::optional<double> end = toEnd ? std::optional<double>(-1) : parseTime(endText);
    // An end equal to the start would leave an empty section, so it is refused too; the -1 of an
    // open end must skip this comparison.
    if (!start || !end || (!toEnd && *end <= *start))
        return std::nullopt;
    return Section{*start, *end};
}

QString SectionText(const Section &section) {
    return timeText(section.start) + QLatin1Char('-') +
           (section.toEnd() ? QStringLiteral("end") : timeText(section.end));
}

QString SectionLabel(const Section &section) {
    return timeLabel(section.start) + QLatin1Char('-') +
           (section.toEnd() ? QStringLiteral("end") : timeLabel(section.end));
}

// Keeps the typed order and drops exact repeats: "en, de,en" gives en, de. An empty item, as after
// a trailing comma, refuses the whole text.
std::optional<QStringList> ParseSubtitleLanguages(const QString &text) {
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9_-]{1,35}$"));
    QStringList codes;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString item = part.trimmed();
        if (!code.match(item).hasMatch())
            return std::nullopt;
        if (!codes.contains(item))
            codes << item;
    }
    // "all" cannot be mixed with single codes. The check follows the removal of repeats, so
    // "all,all" still passes.
    if (codes.contains(QStringLiteral("all")))
        return codes.size() == 1 ? std::optional<QStringList>(codes) : std::nullopt;
    return codes;
}

QJsonObject ExtrasToJson(const ExtrasChoice &choice) {
    QJsonObject object{{QStringLiteral("subtitles"), QJsonArray::fromStringList(choice.subtitles)},
                       {QStringLiteral("automaticCaptions"), choice.automaticCaptions},
                       {QStringLiteral("subtitlesBeside"), choice.subtitlesBeside},
                       {QStringLiteral("subtitlesOnly"), choice.subtitlesOnly},
                       {QStringLiteral("chapters"), choice.chapters},
                       {QStringLiteral("splitChapters"), choice.splitChapters}};
    // Section and sponsor are written only when set; ExtrasFromJson takes a missing key as no
    // section and as sponsor handling left at its default.
    if (choice.section)
        object.insert(QStringLiteral("section"), SectionText(*choice.section));
    if (choice.sponsor.on())
        object.insert(QStringLiteral("sponsor"),
                      QJsonObject{{QStringLiteral("mode"), SponsorModeName(choice.sponsor.mode)},
                                  {QStringLiteral("categories"),
                                   QJsonArray::fromStringList(choice.sponsor.categories)},
                                  {QStringLiteral("api"), choice.sponsor.api}});
    return object;
}

ExtrasChoice ExtrasFromJson(const QJsonObject &object) {
    ExtrasChoice choice;
    QStringList codes;
    for (const QJsonValue &code : object.value(QStringLiteral("subtitles")).toArray())
        codes << code.toString();
    // Joined into one text so that the command's own parser judges the stored codes; a single bad
    // one leaves the subtitles at their default.
    if (const std::optional<QStringList> parsed =
            ParseSubtitleLanguages(codes.join(QLatin1Char(',')));
        parsed && !codes.isEmpty())
        choice.subtitles = *parsed;
    // Must come after the languages are set: the three subtitle flags below hold only when
    // subtitles are wanted.
    const bool subtitles = choice.wantsSubtitles();
    choice.automaticCaptions =
        subtitles && object.value(QStringLiteral("automaticCaptions")).toBool();
    choice.subtitlesBeside = subtitles && object.value(QStringLiteral("subtitlesBeside")).toBool();
    choice.subtitlesOnly = subtitles && object.value(QStringLiteral("subtitlesOnly")).toBool();
    // A missing key counts as true here, unlike the other switches.
    choice.chapters = object.value(QStringLiteral("chapters")).toBool(true);
    // Subtitles alone leave no video to split, so subtitlesOnly wins and has to be read first.
    choice.splitChapters =
        !choice.subtitlesOnly && object.value(QStringLiteral("splitChapters")).toBool();
    choice.section = ParseSection(object.value(QStringLiteral("section")).toString());
    const QJsonObject sponsor = object.value(QStringLiteral("sponsor")).toObject();
    QStringList categories;
    for (const QJsonValue &name : sponsor.value(QStringLiteral("categories")).toArray())
        categories << name.toString();
    const std::optional<QStringList> known =
        ParseSponsorCategories(categories.join(QLatin1Char(',')));
    const QString api = sponsor.value(QStringLiteral("api")).toString();
    // Categories and address are taken together or not at all. An unknown mode still keeps both
    // but turns the mode to Off.
    if (known && !known->isEmpty() && IsSponsorApiAddress(api)) {
        choice.sponsor.mode = ParseSponsorMode(sponsor.value(QStringLiteral("mode")).toString())
                                  .value_or(SponsorChoice::Mode::Off);
        choice.sponsor.categories = *known;
        choice.sponsor.api = api;
    }
    return choice;
}
