// A transfer that outlives its process: the part file and the record beside
// the target that lists the bytes in it, kept when the transfer stops short
// and continued by the next one.
#include "core/userinfo.h"
#include "pipelines/partrecord.h"
#include "pipelines/retrypolicy.h"
#include "pipelines/transferconnection.h"
#include "pipelines/transferjob.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

// Complete means the finish is already queued, Continued means part_ and the plan are restored,
// and None leaves part_ empty for a fresh start.
TransferJob::Earlier TransferJob::continueEarlier() {
    QString problem;
    const std::optional<PartRecord> record = LoadPartRecord(recordPath_, &problem);
    const QString partPath = target_ + QStringLiteral(".part");
    // An existing target is left alone, and the part is renamed only when its size equals the
    // recorded length. Either way CompleteOnDisk() then decides by the target itself.
    if (record && record->complete) {
        // Killed between the record and the rename: the part takes its name now.
        if (!QFileInfo::exists(target_) && QFileInfo(partPath).size() == record->length)
            QFile::rename(partPath, target_);
        if (CompleteOnDisk(target_)) {
            lengthDeclared_ = record->declared;
            emit retrying(QStringLiteral("The download was complete after an earlier attempt (") +
                          AmountText(record->length) + QLatin1Char(')'));
            // Queued through the event loop, so the caller has Earlier::Complete in hand before
            // the job finishes.
            QTimer::singleShot(0, this, [this] { finish(JobResult::Status::Done); });
            return Earlier::Complete;
        }
        problem = QStringLiteral("The download an earlier attempt completed is gone");
    } else if (record) {
        QString error;
        part_ = PartFile::open(partPath, &error);
        if (part_ && record->fits(part_->size())) {
            restore(*record);
            return Earlier::Continued;
        }
        // part_ tells a record that does not fit from a part that did not open, so it is read
        // before the reset below.
        problem = part_ ? QStringLiteral("The record of an earlier attempt does not fit its part "
                                         "file")
                        : error;
        part_.reset();
    }
    if (!problem.isEmpty())
        emit retrying(problem + QStringLiteral(": the download starts afresh"));
    return Earlier::None;
}

// Puts the job in the state a first answer would have left. With headKnown_ set, checkBody()
// compares the next answer with identity_ and length_ instead of accepting it as new; resumed_
// lets a matching 206 start the parallel connections.
void TransferJob::restore(const PartRecord &record) {
    resumed_ = true;
    headKnown_ = true;
    length_ = record.length;
    lengthDeclared_ = record.declared;
    showProgress_ = record.declared && record.length >= 0;
    validator_ = record.validator;
    identity_ = {record.etag, record.lastModified};
    plan_.restore(record.length, record.filled);
    // highWater_ starts at the kept bytes too, so advanced() clears the failure count only for
    // bytes beyond them.
    filled_ = highWater_ = record.filledBytes();
    emit retrying(QStringLiteral("Continuing from ") + AmountText(filled_) +
                  QStringLiteral(" kept from an earlier attempt"));
    emit progress(filled_, showProgress_ ? length_ : -1);
}

PartRecord TransferJob::currentRecord(bool complete) const {
    PartRecord record;
    record.url = WithoutUserInfo(url_); // for the log only
    record.length = length_;
    record.declared = lengthDeclared_;
    record.validator = validator_;
    record.etag = identity_.etag;
    record.lastModified = identity_.lastModified;
    record.filled = plan_.filled();
    record.complete = complete;
    return record;
}

// Waits for a background write first, so that an older record cannot land on top of this one. A
// failure is handed to record_ and does not end the transfer.
void TransferJob::saveRecord(bool complete) {
    record_.wait();
    unrecorded_ = 0;
    if (!part_ || !headKnown_)
        return;
    // The bytes first: a crash never leaves a record of bytes not on disk.
    QString error;
    if (!part_->sync(&error) || !SavePartRecord(recordPath_, currentRecord(complete), &error))
        record_.failed(error);
}

bool TransferJob::recordShareDue() const {
    constexpr qint64 kLeastShare = 4 * 1024;
    constexpr qint64 kRecordSpacingMs = 50;
    if (options_.recordParts <= 0 || length_ <= 0)
        return false;
    // With recordParts at 100, a body of 1,000,000 bytes is recorded every 10,000 bytes; one of
    // 100,000 would give 1,000, so the floor of 4,096 applies. Before the first background record
    // there is no spacing to wait for.
    return unrecorded_ >= qMax(kLeastShare, length_ / options_.recordParts) &&
           (!sinceRecord_.isValid() || sinceRecord_.elapsed() >= kRecordSpacingMs);
}

void TransferJob::recordInBackground() {
    unrecorded_ = 0;
    sinceRecord_.start();
    if (!part_ || !headKnown_)
        return;
    // The record is copied here, so the plan can move on while it is written.
    record_.write(*part_, [record = currentRecord(false), path = recordPath_](QString *error) {
        return SavePartRecord(path, record, error);
    });
}

void TransferJob::drain(TransferConnection *c) {
    if (!c->reply || !c->headChecked || !c->usable || c->segment < 0)
        return;
    SegmentPlan::Segment &s = plan_.at(c->segment);
    QString error;
    // Only bytes that continue the segment: repeated ones would need comparing.
    while (c->pos == s.next && (s.end < 0 || s.remaining() > 0) && bodyReady(c)) {
        const qint64 room =
            s.end < 0 ? buffer_.size() : qMin<qint64>(buffer_.size(), s.remaining());
        const qint64 n = readBody(c, buffer_.data(), room);
        if (n <= 0 || !part_->writeAt(buffer_.constData(), n, s.next, &error))
            return;
        // Advanced only after the write succeeded: the record lists what the plan calls filled.
        s.next += n;
        c->pos += n;
        filled_ += n;
    }
}

bool TransferJob::savePartial() {
    if (!options_.leavePartial || !part_ || !headKnown_)
        return false;
    // What arrived and waits to be read is kept too: the server sent it once.
    for (TransferConnection *c : std::as_const(connections_))
        drain(c);
    // Tested after draining, which may have brought the first bytes.
    if (filled_ == 0)
        return false;
    // Must come before part_ is released, since saveRecord() writes nothing without it.
    saveRecord();
    part_->keep();
    part_.reset();
    return true;
}

void TransferJob::forgetRecord() {
    // A background write still running could put the file back after its removal.
    record_.wait();
    if (!recordPath_.isEmpty())
        QFile::remove(recordPath_);
}
