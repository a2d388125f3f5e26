#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <future>

class PartFile;

// The record of a kept download written off the event loop's thread, since
// a sync may take a while: the part's bytes synced first, then the record
// saved, one at a time. A record asked for while one is under way comes
// after it (again), so the latest bytes are recorded. The first failure is
// said once (warn); the download itself goes on. For TransferJob and
// HlsSegments, which own one each and so outlive every call it makes back.
class BackgroundRecord {
public:
    // Writes the record on the worker thread; false with *error when it cannot.
    using Save = std::function<bool(QString *error)>;

    // owner: whose event loop the callbacks come from. again: brings the
    // record up to date anew (the owner's own call). warn: the line that
    // says the download cannot be kept.
    BackgroundRecord(QObject *owner, std::function<void()> again,
                     std::function<void(const QString &line)> warn);
    ~BackgroundRecord();
    BackgroundRecord(const BackgroundRecord &) = delete;
    BackgroundRecord &operator=(const BackgroundRecord &) = delete;

    // Syncs part's bytes as they are now, then runs save, off the thread;
    // written comes back after a record that was saved.
    void write(const PartFile &part, Save save, std::function<void()> written = {});
    // Until the record under way is written (before the part changes
    // hands); none comes again after it.
    void wait();
    // A record that could not be written: said once.
    void failed(const QString &error);

private:
    void collect(const std::function<void()> &written);

    QObject *const owner_;
    const std::function<void()> again_;
    const std::function<void(const QString &)> warn_;
    std::future<QString> saving_; // the record under way: its error, if any
    bool pending_ = false;        // asked for again while one was written
    bool warned_ = false;
};
