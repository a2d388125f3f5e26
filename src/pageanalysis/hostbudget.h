#pragma once

#include "core/transfersettings.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QUrl;

// The connections the process keeps open to one host at once, shared by
// every download that runs, as a browser keeps six per host: each transfer
// connection and HLS lane holds a slot while it may use its connection, so
// that more downloads at once share a host's connections instead of
// multiplying them. Slots are granted in the order they were asked for, so
// no download waits for ever while others take turns. One object spans the
// whole process, so its calls are safe from any thread.
class HostBudget {
public:
    static constexpr int kDefaultPerHost = TransferSettings::kDefaultConnectionsPerHost;

    explicit HostBudget(int perHost = kDefaultPerHost);
    HostBudget(const HostBudget &) = delete;
    HostBudget &operator=(const HostBudget &) = delete;

    // From now on; slots held stay held. At least 1.
    void setPerHost(int connections);
    int perHost() const;
    // Slots held to host, and asks waiting for one.
    int inUse(const QString &host) const;
    int waiting(const QString &host) const;
    // Slots that an ask now would get at once: none while others wait.
    int available(const QString &host) const;

    // What the budget counts a request for url against: its host and port.
    static QString HostOf(const QUrl &url);

    // A slot held: given back when destroyed. The budget outlives it (the
    // process's, or a test's kept for the test's life).
    class Slot {
    public:
        Slot() = default;
        Slot(Slot &&other) noexcept;
        Slot &operator=(Slot &&other) noexcept;
        ~Slot();
        bool held() const { return owner_ != nullptr; }
        const QString &host() const { return host_; }

    private:
        friend class HostBudget;
        Slot(HostBudget *owner, QString host) : owner_(owner), host_(std::move(host)) {}
        HostBudget *owner_ = nullptr;
        QString host_;
    };

    using Granted = std::function<void(Slot)>;
    struct Waiter;
    // A place in a host's line. Destroyed, it leaves the line; a slot
    // granted to it but not yet handed over goes to the next in line.
    class Wait {
    public:
        Wait() = default;
        Wait(Wait &&other) noexcept;
        Wait &operator=(Wait &&other) noexcept;
        ~Wait();
        bool pending() const;

    private:
        friend class HostBudget;
        Wait(HostBudget *owner, std::shared_ptr<Waiter> waiter)
            : owner_(owner), waiter_(std::move(waiter)) {}
        void leave();
        HostBudget *owner_ = nullptr;
        std::shared_ptr<Waiter> waiter_;
    };
    // A slot to host for receiver: granted calls it on receiver's thread
    // from its event loop, never inside ask(), at once when a slot is free
    // and nobody waits before it, else when one comes back. Nothing is
    // called once the Wait or receiver is gone.
    Wait ask(const QString &host, QObject *receiver, Granted granted);

    struct Waiter {
        QString host;
        QPointer<QObject> receiver;
        Granted granted;
        std::atomic<bool> done{false}; // granted, or left the line
    };

private:
    void release(const QString &host);
    void leave(const std::shared_ptr<Waiter> &waiter);
    void hand(const std::shared_ptr<Waiter> &waiter);
    // The first in host's line that still waits, out of it; none when
    // nobody waits. Called with the mutex held.
    struct Host;
    static std::shared_ptr<Waiter> nextIn(Host &host);

    struct Host {
        int inUse = 0;
        std::deque<std::shared_ptr<Waiter>> line;
    };
    mutable std::mutex mutex_;
    int perHost_;
    QHash<QString, Host> hosts_;
};
