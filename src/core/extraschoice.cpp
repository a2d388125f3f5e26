#include "core/extraschoice.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace {

std::optional<double> parseTime(const QString &text) {
    static const QRegularExpression time(
        QStringLiteral("^(?:(?:(\\d+):)?(\\d+):)?(\\d+(?:\\.\\d+)?)$"));
    const QRegularExpressionMatch m = time.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const bool hours = m.hasCaptured(1), minutes = m.hasCaptured(2);
    const double h = m.captured(1).toDouble(), min = m.captured(2).toDouble();
    const double s = m.captured(3).toDouble();
    if ((minutes && s >= 60) || (hours && min >= 60))
        return std::nullopt;
    return h * 3600 + min * 60 + s;
}

QString timeLabel(double seconds) {
    const qint64 whole = qint64(std::floor(seconds));
    const double rest = seconds - double(whole) + double(whole % 60);
    QString label;
    if (whole >= 3600)
        label += QString::number(whole / 3600) + QLatin1Char('h');
    if (whole >= 60)
        label += QString::number(whole / 60 % 60) + QLatin1Char('m');
    return label + QString::number(rest, 'g', 10) + QLatin1Char('s');
}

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

} // namespace

std::optional<Section> ParseSection(const QString &text) {
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return std::nullopt;
    const std::optional<double> start = parseTime(text.left(dash));
    const QString endText = text.mid(dash + 1).trimmed();
    const bool toEnd = endText.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0;
    const std::optional<double> end = toEnd ? std::optional<double>(-1) : parseTime(endText);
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
    if (choice.section)
        object.insert(QStringLiteral("section"), SectionText(*choice.section));
    return object;
}

ExtrasChoice ExtrasFromJson(const QJsonObject &object) {
    ExtrasChoice choice;
    QStringList codes;
    for (const QJsonValue &code : object.value(QStringLiteral("subtitles")).toArray())
        codes << code.toString();
    if (const std::optional<QStringList> parsed =
            ParseSubtitleLanguages(codes.join(QLatin1Char(',')));
        parsed && !codes.isEmpty())
        choice.subtitles = *parsed;
    const bool subtitles = choice.wantsSubtitles();
    choice.automaticCaptions =
        subtitles && object.value(QStringLiteral("automaticCaptions")).toBool();
    choice.subtitlesBeside = subtitles && object.value(QStringLiteral("subtitlesBeside")).toBool();
    choice.subtitlesOnly = subtitles && object.value(QStringLiteral("subtitlesOnly")).toBool();
    choice.chapters = object.value(QStringLiteral("chapters")).toBool(true);
    choice.splitChapters =
        !choice.subtitlesOnly && object.value(QStringLiteral("splitChapters")).toBool();
    choice.section = ParseSection(object.value(QStringLiteral("section")).toString());
    return choice;
}
