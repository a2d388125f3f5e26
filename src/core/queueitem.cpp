/*
 * Names the states of a queued download and builds the text a list shows for it. One table serves
 * both directions, so the word ItemStateName gives for saving is the one ItemStateFromName reads
 * back; ItemStateText starts from the same word. The functions only look at what they are handed
 * and change no item.
 */
#include "core/queueitem.h"

#include <array>

namespace {

struct StateName {
    ItemState state;
    const char *name;
};
// A state needs its row here: without one ItemStateName returns an empty text, and
// QueueItemFromJson refuses an item saved with that.
constexpr std::array<StateName, 8> kNames{{
    {ItemState::Waiting, "waiting"},
    {ItemState::Checking, "checking"},
    {ItemState::Downloading, "downloading"},
    {ItemState::Converting, "converting"},
    {ItemState::Done, "done"},
    {ItemState::Failed, "failed"},
    {ItemState::Cancelled, "cancelled"},
    {ItemState::Paused, "paused"},
}};

} // namespace

bool IsUnfinished(ItemState state) {
    return state == ItemState::Waiting || state == ItemState::Paused;
}

bool IsRunning(ItemState state) {
    return state == ItemState::Checking || state == ItemState::Downloading ||
           state == ItemState::Converting;
}

QString ItemStateName(ItemState state) {
    for (const StateName &n : kNames)
        if (n.state == state)
            return QLatin1String(n.name);
    return {};
}

std::optional<ItemState> ItemStateFromName(const QString &name) {
    for (const StateName &n : kNames)
        if (name == QLatin1String(n.name))
            return n.state;
    return std::nullopt;
}

QString ShownTitle(const QueueItem &item) {
    return item.title.isEmpty() ? item.listedTitle : item.title;
}

QString ItemStateText(const QueueItem &item) {
    QString text = ItemStateName(item.state);
    switch (item.state) {
    case ItemState::Downloading:
    case ItemState::Converting:
        text += QLatin1Char(' ') + QString::number(item.percent) + QStringLiteral(" %");
        break;
    case ItemState::Failed:
    case ItemState::Done:
        if (!item.cause.isEmpty())
            text += QStringLiteral(": ") + item.cause;
        break;
    case ItemState::Paused:
    case ItemState::Cancelled:
        // 2048 bytes give "paused, 2048 bytes kept"; with 0 the bare state name stays.
        if (item.partialBytes > 0)
            text += QStringLiteral(", ") + QString::number(item.partialBytes) +
                    QStringLiteral(" bytes kept");
        break;
    case ItemState::Waiting:
    case ItemState::Checking:
        break;
    }
    return text;
}
