/*
 * Pairs a budget slot with a network manager and keeps managers of ended lanes for reuse.
 * LanePool::ask() waits for the slot, then takes a kept manager or makes one; HostLane::release()
 * returns the manager through keep() and then frees the slot. A timer drops managers that stay
 * idle. kept_ has no lock, so grants, releases and sweeps of one pool belong on one thread.
 */
#include "pageanalysis/hostlane.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QUrl>

namespace {
// About as long as a server keeps an idle connection open for its client.
constexpr qint64 kKeptMs = 5000;
} // namespace

HostLane::HostLane(HostBudget::Slot slot, std::unique_ptr<QNetworkAccessManager> manager,
                   std::shared_ptr<LanePool> pool, QString key)
    : slot_(std::move(slot)), manager_(std::move(manager)), pool_(std::move(pool)),
      key_(std::move(key)) {}

HostLane &HostLane::operator=(HostLane &&other) noexcept {
    if (this != &other) {
        release();
        slot_ = std::move(other.slot_);
        manager_ = std::move(other.manager_);
        pool_ = std::move(other.pool_);
        key_ = std::move(other.key_);
    }
    return *this;
}

HostLane::~HostLane() {
    release();
}

// The manager goes back before the slot, so that the lane granted next finds it in the pool. A
// second call does nothing, as the members are empty by then.
void HostLane::release() {
    if (manager_ && pool_)
        pool_->keep(key_, std::move(manager_));
    manager_.reset();
    pool_.reset();
    slot_ = HostBudget::Slot();
}

// The timer only starts once keep() has something to watch. Checking each second, it drops a
// manager about five to six seconds after its return.
LanePool::LanePool(Make make) : make_(std::move(make)) {
    sweep_.setInterval(1000);
    connect(&sweep_, &QTimer::timeout, this, &LanePool::sweep);
}

LanePool::~LanePool() = default;

QString LanePool::KeyOf(const QUrl &url) {
    // Credentials in the address are part of the key: a manager keeps what
    // a server's challenge was answered with.
    return url.scheme().toLower() + QStringLiteral("://") + url.userInfo() + QLatin1Char('@') +
           HostBudget::HostOf(url);
}

HostBudget::Wait LanePool::ask(const std::shared_ptr<LanePool> &self, HostBudget &budget,
                               const QUrl &url, QObject *receiver,
                               std::function<void(HostLane)> granted) {
    const QString key = KeyOf(url);
    // Capturing self keeps the pool alive for as long as the ask is outstanding. The manager is
    // chosen when the slot arrives, so one given back during the wait can still be used.
    return budget.ask(HostBudget::HostOf(url), receiver,
                      [self, key, granted = std::move(granted)](HostBudget::Slot slot) {
                          std::unique_ptr<QNetworkAccessManager> manager = self->take(key);
                          if (!manager && self->make_)
                              manager = self->make_();
                          if (!manager)
                              return; // the context has ended: the slot goes back
                          granted(HostLane(std::move(slot), std::move(manager), self, key));
                      });
}

int LanePool::kept(const QUrl &url) const {
    const auto it = kept_.find(KeyOf(url));
    return it == kept_.end() ? 0 : int(it->second.size());
}

void LanePool::keep(const QString &key, std::unique_ptr<QNetworkAccessManager> manager) {
    if (!make_)
        return; // detached: the manager goes
    // What one download's answers set stays with it.
    manager->setCookieJar(new QNetworkCookieJar);
    // Appended at the end, which keeps each list oldest first; take() relies on that.
    kept_[key].push_back({std::move(manager), QDateTime::currentMSecsSinceEpoch()});
    if (!sweep_.isActive())
        sweep_.start();
}

std::unique_ptr<QNetworkAccessManager> LanePool::take(const QString &key) {
    const auto it = kept_.find(key);
    if (it == kept_.end() || it->second.empty())
        return nullptr;
    // The one given back last: its connection is the likeliest still open.
    std::unique_ptr<QNetworkAccessManager> manager = std::move(it->second.back().manager);
    it->second.pop_back();
    if (it->second.empty())
        kept_.erase(it);
    return manager;
}

void LanePool::sweep() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto it = kept_.begin(); it != kept_.end();) {
        std::erase_if(it->second, [now](const Kept &k) { return now - k.since >= kKeptMs; });
        // The loop header has no increment: erase() already returns the following entry. Keys left
        // without managers go too, so an empty map means that the timer can stop.
        it = it->second.empty() ? kept_.erase(it) : std::next(it);
    }
    if (kept_.empty())
        sweep_.stop();
}

void LanePool::clear() {
    kept_.clear();
    sweep_.stop();
}

void LanePool::detach() {
    // keep() and ask() both test make_: managers still out on lanes are deleted when they return,
    // and grants still queued end without a lane.
    make_ = nullptr;
    clear();
}
