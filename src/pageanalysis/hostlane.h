#pragma once

#include "pageanalysis/hostbudget.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class LanePool;

// One connection of a download to a host: a slot of the host's budget and
// the manager the connection goes through. Given back, the manager is kept
// a while for the next connection to the same host on this thread, so that
// its kept-alive connection carries over from one download to the next.
class HostLane {
public:
    HostLane() = default;
    HostLane(HostLane &&other) noexcept = default;
    HostLane &operator=(HostLane &&other) noexcept;
    ~HostLane();

    bool held() const { return manager_ != nullptr; }
    QNetworkAccessManager *manager() const { return manager_.get(); }
    // Gives the slot back now (and the manager to the pool).
    void release();

private:
    friend class LanePool;
    HostLane(HostBudget::Slot slot, std::unique_ptr<QNetworkAccessManager> manager,
             std::shared_ptr<LanePool> pool, QString key);
    HostBudget::Slot slot_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::shared_ptr<LanePool> pool_;
    QString key_;
};

// The managers of connections given back on one thread, by origin, until
// the next lane to the same origin takes one or they have been idle for a
// few seconds. With one thread at work, a host's managers (in use and kept)
// never outnumber its slots: a lane takes a kept one before it makes one.
class LanePool : public QObject {
    Q_OBJECT
public:
    using Make = std::function<std::unique_ptr<QNetworkAccessManager>()>;
    explicit LanePool(Make make);
    ~LanePool() override;

    // url's host slot from budget, with a kept manager for url's origin or
    // a new one; granted as HostBudget::ask grants.
    HostBudget::Wait ask(const std::shared_ptr<LanePool> &self, HostBudget &budget, const QUrl &url,
                         QObject *receiver, std::function<void(HostLane)> granted);
    // Managers kept now for url's origin (for tests).
    int kept(const QUrl &url) const;
    // Nothing kept from now on: the settings changed, or the context ends.
    void clear();
    void detach();

private:
    friend class HostLane;
    struct Kept {
        std::unique_ptr<QNetworkAccessManager> manager;
        qint64 since = 0;
    };
    void keep(const QString &key, std::unique_ptr<QNetworkAccessManager> manager);
    std::unique_ptr<QNetworkAccessManager> take(const QString &key);
    void sweep();
    static QString KeyOf(const QUrl &url);

    Make make_;
    std::map<QString, std::vector<Kept>> kept_;
    QTimer sweep_;
};
