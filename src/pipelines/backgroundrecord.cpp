#include "pipelines/backgroundrecord.h"

#include "pipelines/partfile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

BackgroundRecord::BackgroundRecord(QObject *owner, std::function<void()> again,
                                   std::function<void(const QString &)> warn)
    : owner_(owner), again_(std::move(again)), warn_(std::move(warn)) {}

BackgroundRecord::~BackgroundRecord() {
    if (saving_.valid())
        saving_.wait();
}

void BackgroundRecord::write(const PartFile &part, Save save, std::function<void()> written) {
    if (saving_.valid()) {
        pending_ = true; // once the one under way is written
        return;
    }
    // The bytes as they are now: every one of them has been written, and
    // the sync brings them to the disk before the record names them.
    const int fd = part.duplicate();
    if (fd < 0) {
        failed(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    saving_ = std::async(
        std::launch::async, [this, fd, save = std::move(save), written = std::move(written)] {
            QString error;
            if (::fdatasync(fd) != 0)
                error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            if (error.isEmpty())
                save(&error);
            // Dropped when the owner is gone by then.
            QMetaObject::invokeMethod(
                owner_, [this, written] { collect(written); }, Qt::QueuedConnection);
            return error;
        });
}

void BackgroundRecord::collect(const std::function<void()> &written) {
    if (!saving_.valid())
        return; // collected by wait() meanwhile
    if (const QString error = saving_.get(); !error.isEmpty())
        failed(error);
    else if (written)
        written();
    if (std::exchange(pending_, false) && again_)
        again_();
}

void BackgroundRecord::wait() {
    pending_ = false;
    if (!saving_.valid())
        return;
    if (const QString error = saving_.get(); !error.isEmpty())
        failed(error);
}

void BackgroundRecord::failed(const QString &error) {
    if (std::exchange(warned_, true))
        return; // said once; the download itself goes on
    if (warn_)
        warn_(QStringLiteral("The download cannot be kept for a later attempt: ") + error);
}
