/*
 * Counts the slots in use per host under one mutex and passes a freed slot to whoever has waited
 * longest. ask() either counts a slot at once or queues a Waiter, and both ways end in hand(),
 * which posts the callback to the receiver with the Slot inside. Destroying a Slot calls
 * release(), which hands it on or lowers the count. A Waiter's done flag flips once, by delivery
 * or by leave(), so just one of the two wins. hand() runs with the mutex free, since a Slot
 * dropped inside it locks the mutex again through release().
 */
#include "pageanalysis/hostbudget.h"

#include <QMetaObject>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

HostBudget::HostBudget(int perHost) : perHost_(std::max(1, perHost)) {}

std::shared_ptr<HostBudget::Waiter> HostBudget::nextIn(Host &host) {
    // leave() sets done before it takes the mutex, so an entry that has already left can still
    // stand in the line here.
    while (!host.line.empty() && host.line.front()->done)
        host.line.pop_front();
    if (host.line.empty())
        return nullptr;
    std::shared_ptr<Waiter> next = std::move(host.line.front());
    host.line.pop_front();
    return next;
}

// Raising the budget from 2 to 4 with 2 in use and 3 waiting grants two and leaves one in line.
// Lowering it grants nothing, and inUse may stay above perHost_ until enough slots are released.
void HostBudget::setPerHost(int connections) {
    std::vector<std::shared_ptr<Waiter>> granted;
    {
        const std::lock_guard lock(mutex_);
        perHost_ = std::max(1, connections);
        // A larger budget lets those waiting in at once.
        for (Host &h : hosts_)
            while (h.inUse < perHost_)
                if (std::shared_ptr<Waiter> next = nextIn(h)) {
                    ++h.inUse;
                    granted.push_back(std::move(next));
                } else {
                    break;
                }
    }
    for (const std::shared_ptr<Waiter> &waiter : granted)
        hand(waiter);
}

int HostBudget::perHost() const {
    const std::lock_guard lock(mutex_);
    return perHost_;
}

int HostBudget::inUse(const QString &host) const {
    const std::lock_guard lock(mutex_);
    return hosts_.value(host).inUse;
}

int HostBudget::waiting(const QString &host) const {
    const std::lock_guard lock(mutex_);
    const auto it = hosts_.constFind(host);
    if (it == hosts_.cend())
        return 0;
    return int(std::count_if(it->line.begin(), it->line.end(),
                             [](const auto &waiter) { return !waiter->done; }));
}

int HostBudget::available(const QString &host) const {
    // waiting() locks the mutex itself, so it has to finish before the lock below is taken.
    if (waiting(host) > 0)
        return 0;
    const std::lock_guard lock(mutex_);
    return std::max(0, perHost_ - hosts_.value(host).inUse);
}

// The scheme only picks the default port and is not in the result, so http with an explicit port
// 443 counts against the same budget as https without one.
QString HostBudget::HostOf(const QUrl &url) {
    const int defaultPort =
        url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return url.host().toLower() + QLatin1Char(':') + QString::number(url.port(defaultPort));
}

HostBudget::Wait HostBudget::ask(const QString &host, QObject *receiver, Granted granted) {
    auto waiter = std::make_shared<Waiter>();
    waiter->host = host;
    waiter->receiver = receiver;
    waiter->granted = std::move(granted);
    bool now = false;
    {
        const std::lock_guard lock(mutex_);
        Host &h = hosts_[host];
        while (!h.line.empty() && h.line.front()->done)
            h.line.pop_front();
        // A free slot is not enough: with others in line a newcomer queues behind them, which
        // keeps the order of asking.
        if (h.line.empty() && h.inUse < perHost_) {
            ++h.inUse;
            now = true;
        } else {
            h.line.push_back(waiter);
        }
    }
    if (now)
        hand(waiter);
    return Wait(this, waiter);
}

void HostBudget::hand(const std::shared_ptr<Waiter> &waiter) {
    // The slot rides in the call: dropped unused (its receiver gone, the
    // event never delivered, the wait left meanwhile), it comes back.
    auto slot = std::make_shared<Slot>(Slot(this, waiter->host));
    QObject *receiver = waiter->receiver.data();
    // Returning destroys the slot, and its release() goes straight on to the next waiter, so a run
    // of dead receivers is passed over.
    if (!receiver)
        return;
    QMetaObject::invokeMethod(
        receiver,
        [waiter, slot] {
            if (waiter->done.exchange(true))
                return;
            // Moved out so that what the callback captured is freed after the call, even if a Wait
            // still holds the waiter.
            Granted granted = std::move(waiter->granted);
            granted(std::move(*slot));
        },
        Qt::QueuedConnection);
}

// After a cut from 4 to 2 with 4 in use, the first two releases lower the count to 3 and then 2;
// the third passes its slot to the next waiter and the count stays 2.
void HostBudget::release(const QString &host) {
    std::shared_ptr<Waiter> next;
    {
        const std::lock_guard lock(mutex_);
        const auto it = hosts_.find(host);
        if (it == hosts_.end())
            return;
        // Passed on to the first in line, the count staying, unless the
        // budget was made smaller meanwhile.
        if (it->inUse <= perHost_)
            next = nextIn(*it);
        if (!next) {
            it->inUse = std::max(0, it->inUse - 1);
            if (it->inUse == 0 && it->line.empty())
                hosts_.erase(it);
        }
    }
    if (next)
        hand(next);
}

void HostBudget::leave(const std::shared_ptr<Waiter> &waiter) {
    if (waiter->done.exchange(true))
        return; // granted already: the slot's own end gives it back
    const std::lock_guard lock(mutex_);
    const auto it = hosts_.find(waiter->host);
    if (it == hosts_.end())
        return;
    auto &line = it->line;
    // Finds nothing when the waiter was already taken out of line and its call is still queued;
    // that call then sees done and drops its slot.
    line.erase(std::remove(line.begin(), line.end(), waiter), line.end());
    if (it->inUse == 0 && line.empty())
        hosts_.erase(it);
}

HostBudget::Slot::Slot(Slot &&other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), host_(std::move(other.host_)) {}

HostBudget::Slot &HostBudget::Slot::operator=(Slot &&other) noexcept {
    if (this != &other) {
        // The slot held so far goes back first, or its count would never come down.
        if (owner_)
            owner_->release(host_);
        owner_ = std::exchange(other.owner_, nullptr);
        host_ = std::move(other.host_);
    }
    return *this;
}

HostBudget::Slot::~Slot() {
    if (owner_)
        owner_->release(host_);
}

HostBudget::Wait::Wait(Wait &&other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), waiter_(std::move(other.waiter_)) {}

HostBudget::Wait &HostBudget::Wait::operator=(Wait &&other) noexcept {
    if (this != &other) {
        leave();
        owner_ = std::exchange(other.owner_, nullptr);
        waiter_ = std::move(other.waiter_);
    }
    return *this;
}

HostBudget::Wait::~Wait() {
    leave();
}

// Stays true while a granted call is still queued, and turns false just before the callback runs.
bool HostBudget::Wait::pending() const {
    return waiter_ && !waiter_->done;
}

void HostBudget::Wait::leave() {
    if (owner_ && waiter_)
        owner_->leave(waiter_);
    owner_ = nullptr;
    waiter_.reset();
}
