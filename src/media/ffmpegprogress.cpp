/*
 * Turns a chunk of ffmpeg output into a bar percentage in two steps: ProgressTime cuts the time
 * out as text, ApplyProgressTime checks it against the length. No state is kept here; the caller
 * stores the returned position and duration and passes the duration in again.
 */
#include "media/ffmpegprogress.h"

namespace {

// "0" in front makes a missing field read as 0.
int clockField(const QString &text, int from) {
    bool ok = false;
    const int value = (QLatin1Char('0') + text.mid(from, 2)).toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

QString ClockSeconds(const QString &clock) {
    // Fields are read at fixed columns 0, 3 and 6, so hours must have two digits.
    return QString::number(clockField(clock, 0) * 3600 + clockField(clock, 3) * 60 +
                           clockField(clock, 6));
}

QString TrimControls(const QString &text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

QString ProgressTime(const QString &chunk) {
    // The last "time" that still has a character after it.
    const qsizetype at =
        chunk.size() >= 5 ? chunk.lastIndexOf(QLatin1String("time"), chunk.size() - 5) : -1;
    // "time=00:00:10.01 bitrate=" is cut to "time=00:00:10.01", then "00:00:10.01", then
    // "00:00:10", and ends as "10".
    QString rest = at >= 0 ? chunk.mid(at) : QString();

    // Up to the first blank; a chunk that ends inside the value keeps it whole.
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    QString time = TrimControls(blank >= 0 ? rest.left(blank) : chunk);

    const qsizetype equals = time.lastIndexOf(QLatin1Char('='));
    if (equals >= 0)
        rest = time.mid(equals + 1);
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        time = rest.left(dot);
    time = TrimControls(time);

    // A colon in third place marks a clock time; plain seconds pass unchanged.
    if (time.size() >= 3 && time.at(2) == QLatin1Char(':'))
        time = ClockSeconds(time);
    return time;
}

ProgressStep ApplyProgressTime(const QString &time, qint32 duration, int barPosition,
                               int barMaximum) {
    bool ok = false;
    qint32 progressSeconds = time.toInt(&ok, 10);
    // A bar at 0 or above still yields a position above 0.
    if (!ok)
        return {barPosition + 1, duration, std::nullopt};
    // Runs before the length is raised: 5 s of length 0 becomes 0, then 1 of 1, thus 100 percent.
    if (progressSeconds >= duration)
        progressSeconds = duration;
    if (duration < 1)
        duration = 1;
    if (progressSeconds < 1)
        progressSeconds = 1;
    // 30 s of 120 gives 25. The 64-bit product keeps long recordings from overflowing.
    qint64 percent = qint64(progressSeconds) * 100 / duration;
    if (percent < 1)
        percent = 1;
    if (percent >= barMaximum)
        percent = barMaximum;
    return {progressSeconds, duration, int(percent)};
}
