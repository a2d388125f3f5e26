#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class JobTemporaries;
class Reporter;
class TransferJob;

// The page's pictures yt-dlp named in a video's JSON, best first: its
// "thumbnail", then the "thumbnails" from the last (yt-dlp sorts them best
// last). Only http(s) addresses, each once, at most three.
QStringList ThumbnailCandidates(const QByteArray &infoJson);

// The result's cover: the page's picture fetched by our own transfer into the
// job's private folder (at most kCoverBytes), scaled by ffmpeg to at most
// 1200 px either way and stored as a JPEG. Driven by the event loop:
// start() returns at once and finished() comes exactly once, also after
// cancel(). A candidate that cannot be fetched gives way to the next; a
// cover that cannot be had is logged and left out. The whole fetch is
// bounded in time (kCoverTimeLimitMs), as is every file it makes, which
// goes with the job's temporaries.
class CoverFetch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kCoverBytes = 16LL << 20;
    static constexpr int kCoverTimeLimitMs = 20000;
    static constexpr int kCoverSide = 1200;

    CoverFetch(Reporter &reporter, JobTemporaries &temporaries, QString ffmpeg,
               QObject *parent = nullptr);
    // Ends the transfer and ffmpeg at once, as abandon() does.
    ~CoverFetch() override;

    // folder: the job's private temporary folder. Throws JobError when no
    // temporary name can be made there.
    void start(const QStringList &candidates, const QString &folder);
    bool done() const { return done_; }
    QString cover() const { return cover_; }

    // Stops at once without a word (the job has ended otherwise).
    void abandon();

public slots:
    // The cover is left out: finished("") unless it has already come.
    void cancel();

signals:
    // jpeg: the scaled cover, empty when there is none.
    void finished(const QString &jpeg);

private:
    void fetchNext();
    void fetched();
    void scaled();
    void leaveOut(const QString &why);
    void end(const QString &jpeg);
    void stop();

    Reporter &reporter_;
    JobTemporaries &temporaries_;
    const QString ffmpeg_;
    QStringList candidates_;
    QString folder_;
    QString url_;   // the candidate being fetched
    QString thumb_; // the fetched picture, as the site serves it
    QString cover_; // the scaled JPEG
    TransferJob *transfer_ = nullptr;
    std::unique_ptr<QProcess> scale_; // ffmpeg scaling the picture
    QTimer limit_;
    bool tooLarge_ = false;
    bool done_ = false;
};
