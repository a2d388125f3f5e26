/*
 * Shows queue items either as terminal lines redrawn in place or as plain lines, one per state
 * change. Both start in update, which names items through NameOf. On a terminal, lines_ records
 * what stands on screen, and clear relies on its size to find the way back up, so all output
 * passes through this class's write.
 */
#include "cli/queueview.h"

#include "cli/clioutput.h"
#include "core/userinfo.h"

namespace {

constexpr qint64 kRedrawMs = 200;

} // namespace

QueueView::QueueView(std::FILE *out, bool terminal) : out_(out), terminal_(terminal) {}

QString QueueView::NameOf(const QueueItem &item) {
    if (const QString title = ShownTitle(item); !title.isEmpty())
        return title;
    const QString page = WithoutUserInfo(item.pageUrl);
    // Entries count from 0 but show from 1, so entry 2 reads " #3"; a negative entry adds no
    // number.
    return item.entry >= 0 ? page + QStringLiteral(" #") + QString::number(item.entry + 1) : page;
}

void QueueView::update(const QList<const QueueItem *> &items, bool force) {
    if (!terminal_) {
        for (const QueueItem *item : items) {
            // Only the state is compared, so a changed percentage prints nothing. The force flag
            // has no effect in this mode.
            const auto seen = std::find_if(printed_.begin(), printed_.end(),
                                           [&](const auto &p) { return p.first == item->id; });
            if (seen != printed_.end() && seen->second == item->state)
                continue;
            if (seen != printed_.end())
                seen->second = item->state;
            else
                printed_.append({item->id, item->state});
            write(ItemStateName(item->state) + QStringLiteral(": ") + NameOf(*item) +
                  QLatin1Char('\n'));
        }
        return;
    }
    if (!force && sinceDraw_.isValid() && sinceDraw_.elapsed() < kRedrawMs)
        return;
    sinceDraw_.start();
    const int columns = TerminalColumns(out_);
    QStringList lines;
    for (const QueueItem *item : items) {
        if (!IsRunning(item->state))
            continue;
        QString line = ItemStateText(*item) + QStringLiteral("  ") + Printable(NameOf(*item));
        // A line that wrapped would take two rows and clear would move up too few. At 80 columns,
        // 79 characters remain.
        if (line.size() >= columns)
            line = line.left(columns - 1);
        lines << line;
    }
    if (lines == lines_)
        return;
    // Must run before lines_ is replaced, because it counts the old lines.
    clear();
    for (const QString &line : lines)
        write(line + QLatin1Char('\n'));
    lines_ = lines;
}

void QueueView::message(const QString &text) {
    clear();
    const QString shown = WithoutUserInfo(text);
    write((terminal_ ? Printable(shown) : shown) + QLatin1Char('\n'));
    // Drawn again at the next update.
}

void QueueView::finish() {
    clear();
}

void QueueView::clear() {
    // With no lines the move must be skipped: terminals take a count of 0 as 1 and would erase a
    // foreign line.
    if (!terminal_ || lines_.isEmpty())
        return;
    // Up to the first progress line, and everything below it cleared.
    write(QStringLiteral("\x1b[%1A\r\x1b[J").arg(lines_.size()));
    // Once emptied, a second clear does nothing and the next drawing differs from lines_.
    lines_.clear();
}

void QueueView::write(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out_);
    std::fflush(out_);
}
