#include "pipelines/fetch/hlssegments.h"

#include "pipelines/fetch/hlsdecrypt.h"
#include "pipelines/fetch/hlslane.h"
#include "pipelines/fetch/hlsrecord.h"
#include "pipelines/partfile.h"
#include "pipelines/partrecord.h"
#include "pipelines/retrypolicy.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

namespace {
// A segment is seconds of media: one larger than this is not a segment.
constexpr qint64 kLargestPiece = 512LL << 20;
// How far ahead of the writer a lane may run, in pieces per lane.
constexpr int kAheadPerLane = 2;
} // namespace

HlsSegments::HlsSegments(HlsWork work, QObject *parent)
    : QObject(parent), work_(std::move(work)), recordPath_(RecordPath(work_.part)),
      fingerprint_(HlsFingerprint(work_.playlist)) {
    const HlsPlaylist &list = work_.playlist;
    // One init section at most (HlsRefusal): it goes first.
    if (!list.maps.isEmpty()) {
        const HlsMap &map = list.maps.first();
        pieces_.append(
            {map.url, map.range, map.key, map.key >= 0 ? list.keys[map.key].iv : QByteArray(), 0});
    }
    for (int i = 0; i < int(list.segments.size()); ++i) {
        const HlsSegment &s = list.segments[i];
        pieces_.append({s.url, s.range, s.key, s.key >= 0 ? HlsIv(list, i) : QByteArray(), 0});
    }
}

HlsSegments::~HlsSegments() {
    record_.wait();
    if (!ended_ && work_.keep && part_) {
        saveRecord(false);
        part_->keep();
    }
    ended_ = true;
}

void HlsSegments::start() {
    QString error;
    if (!openPart(&error)) {
        QTimer::singleShot(
            0, this, [this, error] { end(JobResult::Status::Failed, CauseKind::Local, error); });
        return;
    }
    sinceProgress_.start();
    sinceRecord_.start();
    const int lanes = qBound(1, work_.lanes, qMax(1, int(pieces_.size()) - written_));
    for (int i = 0; i < lanes; ++i)
        lanes_.append(
            new HlsLane(work_.options.stallTimeoutMs, work_.options.maxRetryAfterMs, this));
    // From the event loop: every piece may be on disk already.
    QTimer::singleShot(0, this, [this] {
        if (written_ == pieces_.size()) {
            writeReady();
            return;
        }
        for (HlsLane *lane : std::as_const(lanes_))
            assign(lane);
    });
}

bool HlsSegments::openPart(QString *error) {
    if (work_.keep) {
        QString problem;
        const std::optional<HlsRecord> record = LoadHlsRecord(recordPath_, &problem);
        if (!problem.isEmpty())
            emit retrying(problem + QStringLiteral(": the download starts again"));
        if (record && record->fingerprint == fingerprint_ && record->pieces <= pieces_.size() &&
            QFileInfo(work_.part).size() >= record->bytes) {
            QString why;
            part_ = PartFile::open(work_.part, &why);
            if (part_ && part_->truncate(record->bytes, &why)) {
                written_ = next_ = recorded_ = record->pieces;
                bytes_ = record->bytes;
                if (written_ > 0)
                    emit retrying(QStringLiteral("Continuing from piece %1 of %2 (%3 kept)")
                                      .arg(written_ + 1)
                                      .arg(pieces_.size())
                                      .arg(AmountText(bytes_)));
                return true;
            }
            part_.reset();
        } else if (record) {
            emit retrying(QStringLiteral("The playlist is not the one of the kept segments: the "
                                         "download starts again"));
        }
        QFile::remove(recordPath_);
    }
    part_ = PartFile::create(work_.part, error);
    return part_ != nullptr;
}

void HlsSegments::cancel() {
    end(JobResult::Status::Cancelled, CauseKind::Cancelled);
}

void HlsSegments::assign(HlsLane *lane) {
    if (ended_ || occupied_.contains(lane))
        return;
    if (next_ >= pieces_.size() || next_ >= written_ + kAheadPerLane * lanes_.size())
        return; // idle until the writer catches up
    fetch(lane, next_++);
}

void HlsSegments::fetch(HlsLane *lane, int piece) {
    const Piece &p = pieces_[piece];
    occupied_.insert(lane);
    lane->get(p.url, p.range, work_.headersFor ? work_.headersFor(p.url) : HeaderList{},
              kLargestPiece, [this, lane, piece](const HlsAnswer &answer) {
                  if (ended_)
                      return;
                  if (answer.ok) {
                      occupied_.remove(lane);
                      fetched(lane, piece, answer.body);
                  } else
                      failed(lane, piece, answer.fault, answer.status);
              });
}

void HlsSegments::fetched(HlsLane *lane, int piece, const QByteArray &body) {
    Piece &p = pieces_[piece];
    p.failures = 0;
    failuresInARow_ = 0;
    sinceProgress_.start();
    if (p.key >= 0) {
        const std::optional<QByteArray> plain =
            DecryptAes128Cbc(body, work_.keys.value(p.key), p.iv);
        if (!plain) {
            end(JobResult::Status::Failed, CauseKind::Server,
                pieceName(piece) + QStringLiteral(" does not decrypt with its key"));
            return;
        }
        held_[piece] = *plain;
    } else {
        held_[piece] = body;
    }
    writeReady();
    if (!ended_)
        for (HlsLane *each : std::as_const(lanes_))
            assign(each);
    Q_UNUSED(lane);
}

void HlsSegments::failed(HlsLane *lane, int piece, const Fault &fault, int status) {
    Piece &p = pieces_[piece];
    const QString what = pieceName(piece) + QStringLiteral(": ") + fault.cause;
    if (!fault.transient) {
        if (status >= 400)
            refusedStatus_ = status;
        end(JobResult::Status::Failed, fault.kind, what);
        return;
    }
    ++failuresInARow_;
    // Lanes that fail together (one reset of the line) fail once each.
    if (failuresInARow_ >= work_.options.failuresInARow + int(lanes_.size()) - 1) {
        end(JobResult::Status::Failed, fault.kind,
            what + QStringLiteral(" (%1 failures in a row)").arg(failuresInARow_));
        return;
    }
    const int delay =
        fault.retryAfterMs >= 0
            ? fault.retryAfterMs
            : BackoffMs(++p.failures, work_.options, QRandomGenerator::global()->generateDouble());
    if (sinceProgress_.elapsed() + delay > work_.options.noProgressLimitMs) {
        end(JobResult::Status::Failed, fault.kind,
            what + QStringLiteral(" (no progress for ") + SecondsText(sinceProgress_.elapsed()) +
                QLatin1Char(')'));
        return;
    }
    emit retrying(what + QStringLiteral(": retrying in ") + SecondsText(delay) +
                  QStringLiteral(" (attempt ") + QString::number(p.failures + 1) +
                  QLatin1Char(')'));
    QTimer::singleShot(delay, lane, [this, lane, piece] {
        if (!ended_)
            fetch(lane, piece);
    });
}

void HlsSegments::writeReady() {
    while (!held_.empty() && held_.begin()->first == written_) {
        const QByteArray bytes = std::move(held_.begin()->second);
        held_.erase(held_.begin());
        QString error;
        if (!part_->writeAt(bytes.constData(), bytes.size(), bytes_, &error)) {
            end(JobResult::Status::Failed, CauseKind::Local, error);
            return;
        }
        bytes_ += bytes.size();
        unrecorded_ += bytes.size();
        ++written_;
    }
    emit progress(written_, int(pieces_.size()), bytes_);
    if (written_ == pieces_.size()) {
        QString error;
        if (!part_->sync(&error)) {
            end(JobResult::Status::Failed, CauseKind::Local, error);
            return;
        }
        // Said before the remux, so a kill in between leaves only the remux to do.
        if (work_.keep)
            saveRecord(true);
        part_->keep();
        end(JobResult::Status::Done);
        return;
    }
    if (work_.keep && written_ > recorded_ &&
        (unrecorded_ >= work_.options.recordEveryBytes ||
         sinceRecord_.elapsed() >= work_.options.recordEveryMs))
        recordInBackground();
}

void HlsSegments::saveRecord(bool complete) {
    record_.wait();
    if (!part_ || (written_ == recorded_ && !complete))
        return;
    QString error;
    if (part_->sync(&error) &&
        SaveHlsRecord(recordPath_, {work_.playlistUrl, fingerprint_, written_, bytes_, complete},
                      &error)) {
        recorded_ = written_;
        unrecorded_ = 0;
        sinceRecord_.start();
        return;
    }
    record_.failed(error);
}

void HlsSegments::recordInBackground() {
    unrecorded_ = 0;
    sinceRecord_.start();
    const HlsRecord record{work_.playlistUrl, fingerprint_, written_, bytes_, false};
    record_.write(
        *part_,
        [record, path = recordPath_](QString *error) { return SaveHlsRecord(path, record, error); },
        [this, pieces = record.pieces] { recorded_ = std::max(recorded_, pieces); });
}

QString HlsSegments::pieceName(int piece) const {
    const bool init = !work_.playlist.maps.isEmpty();
    if (init && piece == 0)
        return QStringLiteral("the init section");
    const int segments = int(work_.playlist.segments.size());
    return QStringLiteral("segment %1 of %2").arg(piece + (init ? 0 : 1)).arg(segments);
}

void HlsSegments::end(JobResult::Status status, CauseKind kind, const QString &cause) {
    if (std::exchange(ended_, true))
        return;
    for (HlsLane *lane : std::as_const(lanes_))
        lane->stop();
    if (status != JobResult::Status::Done && part_) {
        if (work_.keep) {
            saveRecord(false);
            part_->keep();
        }
        part_.reset(); // removed unless kept
    }
    JobResult result;
    result.status = status;
    result.kind = kind;
    result.cause = cause;
    if (status == JobResult::Status::Done)
        result.path = work_.part;
    emit finished(result);
}
