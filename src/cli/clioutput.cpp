/*
 * Prints for the command line, as plain lines or JSON. PrintLine() and PrintJson() are the two
 * ways out: both take the credentials out of addresses first and flush at the end, so output
 * appears at once and survives an abrupt exit. The format tables are built on top of them, while
 * QualitiesJson() only builds a value for its caller to print.
 */
#include "cli/clioutput.h"

#include "core/userinfo.h"
#include "pipelines/formattable.h"

#include <QJsonDocument>

#include <QCoreApplication>
#include <sys/ioctl.h>
#include <unistd.h>

// Covers the control characters below 0x20 and from 0x7f to 0x9f. One character replaces one, so
// the length stays: ESC followed by "[31m" becomes "?[31m", which a terminal shows as text.
QString Printable(const QString &text) {
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            c = QLatin1Char('?');
    return out;
}

bool IsTerminal(std::FILE *stream) {
    return ::isatty(fileno(stream)) == 1;
}

// The call fails on a pipe or file, and a terminal may report 0 columns; both give 80.
int TerminalColumns(std::FILE *stream) {
    winsize size{};
    if (::ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void PrintLine(std::FILE *stream, const QString &text) {
    const QString shown = WithoutUserInfo(text);
    // The newline is added after Printable(), which would turn it into "?".
    const QByteArray bytes = (IsTerminal(stream) ? Printable(shown) : shown).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

namespace {

// Every text of a value without the credentials of its addresses.
QJsonValue ShownValue(const QJsonValue &value) {
    if (value.isString())
        return WithoutUserInfo(value.toString());
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &v : value.toArray())
            array.append(ShownValue(v));
        return array;
    }
    if (value.isObject()) {
        // A copy whose values are replaced in place; the keys stay as they are.
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = ShownValue(it.value());
        return object;
    }
    return value;
}

} // namespace

// Cleaned before it becomes text, while each string is still whole and unescaped. Compact JSON
// holds no raw newline, so a reader can take one object per line.
void PrintJson(const QJsonObject &object) {
    const QByteArray bytes =
        QJsonDocument(ShownValue(object).toObject()).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QJsonArray QualitiesJson(const QList<Quality> &qualities) {
    QJsonArray list;
    for (qsizetype i = 0; i < qualities.size(); ++i) {
        const Quality &q = qualities.at(i);
        QJsonObject entry{{QStringLiteral("index"), int(i)},
                          {QStringLiteral("label"), q.label()},
                          {QStringLiteral("url"), QString::fromUtf8(q.url)}};
        if (q.source != QualitySource::StreamMap)
            entry.insert(QStringLiteral("format"), q.id);
        list.append(entry);
    }
    return list;
}

namespace {

// texts and row must describe the same table: text i is paired with row(i), so texts may not be
// longer than the table.
QJsonArray rowsJson(const QStringList &texts, bool withNormalize, const FormatRow &(*row)(int)) {
    QJsonArray rows;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QJsonObject entry{
            {QStringLiteral("index"), int(i)},
            {QStringLiteral("label"), texts.at(i)},
            {QStringLiteral("extension"), QString::fromLatin1(row(int(i)).extension)}};
        if (withNormalize)
            entry.insert(QStringLiteral("normalize"), row(int(i)).normalizable);
        rows.append(entry);
    }
    return rows;
}

void printRows(const QString &heading, const QStringList &texts, const FormatRow &(*row)(int)) {
    PrintLine(stdout, heading);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // The number is padded to two places, " 3" above "12", to keep the column straight.
        QString line = QStringLiteral("%1\t").arg(i, 2) + texts.at(i).trimmed();
        if (row(int(i)).normalizable)
            line += QStringLiteral("\t(--normalize)");
        PrintLine(stdout, line);
    }
}

} // namespace

void PrintFormats(bool json) {
    if (json) {
        PrintJson({{QStringLiteral("video"), rowsJson(VideoItemTexts(), false, VideoRow)},
                   {QStringLiteral("audio"), rowsJson(AudioItemTexts(), true, AudioRow)}});
        return;
    }
    printRows(QCoreApplication::translate("CliOutput", "Video (--video N):"), VideoItemTexts(),
              VideoRow);
    PrintLine(stdout, QString());
    printRows(QCoreApplication::translate("CliOutput", "Audio only (--audio N):"), AudioItemTexts(),
              AudioRow);
}
