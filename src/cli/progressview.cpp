#include "cli/progressview.h"

#include "cli/clioutput.h"
#include "cli/progressformat.h"
#include "core/userinfo.h"

namespace {

constexpr qint64 kRedrawMs = 100; // byte counts arrive far more often than a person reads
constexpr int kMinBar = 10;
constexpr int kMaxBar = 30;

} // namespace

ProgressView::ProgressView(std::FILE *out, bool terminal) : out_(out), terminal_(terminal) {}

void ProgressView::setStep(const QString &caption) {
    if (caption == step_)
        return;
    step_ = caption;
    meter_.reset(); // each step is its own piece of work
    redraw(true);
}

void ProgressView::setStatus(const QString &text) {
    // Before the line is cut to the terminal's width, which could cut the "@".
    const QString shown = WithoutUserInfo(text);
    if (shown == status_)
        return;
    status_ = shown;
    redraw(true);
}

void ProgressView::setBar(int percent) {
    if (percent == percent_)
        return;
    percent_ = percent;
    redraw(false);
}

void ProgressView::setTransfer(qint64 received, qint64 total) {
    meter_.add(received, total);
    redraw(false);
}

void ProgressView::message(const QString &text) {
    if (terminal_ && drawn_)
        write(QStringLiteral("\r\x1b[K"));
    const QString shown = WithoutUserInfo(text);
    write((terminal_ ? Printable(shown) : shown) + QLatin1Char('\n'));
    if (terminal_ && drawn_)
        redraw(true);
}

void ProgressView::finish() {
    if (terminal_ && drawn_)
        write(QStringLiteral("\r\x1b[K"));
    drawn_ = false;
    meter_.reset();
}

void ProgressView::conclude(const QString &statusText) {
    const bool printed = !terminal_ && statusText == printedStatus_;
    finish();
    if (!printed)
        write((terminal_ ? Printable(statusText) : statusText) + QLatin1Char('\n'));
}

void ProgressView::redraw(bool force) {
    if (!terminal_) {
        // Plain lines: one per new status text, with the step it belongs to;
        // never the bare byte counts, nor a step paired with its predecessor's text.
        if (status_.isEmpty() || status_ == printedStatus_)
            return;
        printedStatus_ = status_;
        write((step_.isEmpty() ? status_ : step_ + QLatin1Char(' ') + status_) + QLatin1Char('\n'));
        return;
    }
    if (!force && drawn_ && sinceDraw_.isValid() && sinceDraw_.elapsed() < kRedrawMs)
        return;
    sinceDraw_.start();
    drawn_ = true;
    write(QStringLiteral("\r") + terminalLine(TerminalColumns(out_)) + QStringLiteral("\x1b[K"));
}

QString ProgressView::terminalLine(int columns) const {
    QString head;
    if (!step_.isEmpty())
        head = step_ + QStringLiteral("  ");
    head = Printable(head + status_);

    QString tail;
    if (meter_.active()) {
        tail = FormatBytes(meter_.received());
        if (meter_.total() > 0)
            tail += QStringLiteral(" / ") + FormatBytes(meter_.total());
        if (const double rate = meter_.bytesPerSecond(); rate > 0)
            tail += QStringLiteral("  ") + FormatBytes(qint64(rate)) + QStringLiteral("/s");
        if (const qint64 left = meter_.secondsLeft(); left >= 0)
            tail += QStringLiteral("  ETA ") + FormatDuration(left);
    }

    // The last column stays free: writing into it wraps on some terminals.
    const int room = columns - 1;
    const int fixed = int(head.size()) + 2 + (tail.isEmpty() ? 0 : 2 + int(tail.size()));
    const int barWidth = qMin(kMaxBar, room - fixed - 2);
    QString line = head;
    if (barWidth >= kMinBar)
        line += QStringLiteral("  ") + ProgressBar(percent_, 100, barWidth);
    if (!tail.isEmpty())
        line += QStringLiteral("  ") + tail;
    if (line.size() > room)
        line.truncate(qMax(0, room));
    return line;
}

void ProgressView::write(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out_);
    std::fflush(out_);
}
