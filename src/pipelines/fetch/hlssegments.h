#pragma once

#include "core/jobresult.h"
#include "core/quality.h"
#include "pageanalysis/hlsplaylist.h"
#include "pipelines/backgroundrecord.h"
#include "pipelines/transferoptions.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class HlsLane;
class PartFile;
struct Fault;

// What an HLS download fetches: a media playlist HlsRefusal accepts, its
// AES-128 keys (by index into its keys), and where the pieces go.
struct HlsWork {
    HlsPlaylist playlist;
    QHash<int, QByteArray> keys;
    QString playlistUrl; // without credentials, for the record and the log
    QString part;        // the pieces in order: the init section, then each segment
    // A queued item's download outlives the process: the part and a record
    // of the pieces in it stay when it ends short, and a later one continues.
    bool keep = false;
    TransferOptions options; // retries, silence, record intervals
    int lanes = 6;           // connections at once
    std::function<HeaderList(const QUrl &)> headersFor;
};

// The pieces of one media playlist over a few kept-alive lanes at once,
// written in order into one part file, each as it comes when those before
// it are on disk (a lane runs at most a few pieces ahead of the writer, so
// memory stays bounded). A piece that fails in passing (a reset, a stall,
// 408/429/5xx) is fetched again after the transfer's back-off, within one
// budget of failures in a row; another refusal ends the download. With
// keep, a record of the pieces written is brought up to date as they
// come (the bytes synced first), and a later start continues after them.
// finished() comes exactly once, never inside start().
class HlsSegments : public QObject {
    Q_OBJECT
public:
    HlsSegments(HlsWork work, QObject *parent = nullptr);
    ~HlsSegments() override;

    void start();
    // The HTTP status that ended a failed download (403, 404, ...); 0 when none did.
    int refusedStatus() const { return refusedStatus_; }
    int pieceCount() const { return int(pieces_.size()); }

public slots:
    void cancel();

signals:
    // written: pieces on disk of total; bytes: the part's length.
    void progress(int written, int total, qint64 bytes);
    void retrying(const QString &line);
    void finished(const JobResult &result);

private:
    struct Piece {
        QUrl url;
        HlsRange range;
        int key = -1;
        QByteArray iv;
        int failures = 0; // in a row
    };

    bool openPart(QString *error);
    void assign(HlsLane *lane);
    void fetch(HlsLane *lane, int piece);
    void fetched(HlsLane *lane, int piece, const QByteArray &body);
    void failed(HlsLane *lane, int piece, const Fault &fault, int status);
    void writeReady();
    // Brings the record up to date now, the bytes synced first.
    void saveRecord(bool complete);
    // The same off the event loop's thread (a sync may take a while).
    void recordInBackground();
    QString pieceName(int piece) const;
    void end(JobResult::Status status, CauseKind kind = CauseKind::None, const QString &cause = {});

    const HlsWork work_;
    QList<Piece> pieces_;
    QList<HlsLane *> lanes_;
    // Lanes with a piece of their own: from its request until its answer has
    // been taken, and through a failed piece's back-off. A lane's request
    // ends before its answer arrives (queued), so it cannot say this.
    QSet<HlsLane *> occupied_;
    std::unique_ptr<PartFile> part_;
    QString recordPath_;
    QByteArray fingerprint_;
    std::map<int, QByteArray> held_; // fetched, waiting for those before them
    int next_ = 0;                   // the next piece no lane has taken
    int written_ = 0;                // pieces on disk
    qint64 bytes_ = 0;               // their length
    int recorded_ = 0;               // pieces the record lists
    qint64 unrecorded_ = 0;          // bytes written since the record
    QElapsedTimer sinceRecord_;
    QElapsedTimer sinceProgress_;
    int failuresInARow_ = 0;
    int refusedStatus_ = 0;
    bool ended_ = false;
    BackgroundRecord record_{this,
                             [this] {
                                 if (!ended_)
                                     recordInBackground();
                             },
                             [this](const QString &line) { emit retrying(line); }};
};
