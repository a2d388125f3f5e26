#pragma once

#include "core/extraschoice.h"

#include "core/ytdlpoptions.h"
#include "pageanalysis/ratelimiter.h"
#include "pageanalysis/ytdlpprogress.h"
#include "pageanalysis/ytdlpresult.h"

#include <QByteArray>
#include <QObject>

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class YtdlpRun;

// A download by yt-dlp itself, for formats our transfer does not speak (HLS,
// DASH segments, ...): yt-dlp is given the JSON of the page analysis back
// (--load-info-json), so the page is not asked again, and the format to
// fetch. An id yt-dlp's format selection would misread is renamed in the JSON
// it is given, so the selection names it plainly. Formats naming an address
// that is not http or https are taken out of that JSON, and a download of one
// of them fails before yt-dlp starts. It works in a folder of its own inside the given
// private folder; the finished file is moved to folder/stem.<its extension>, and nothing of a
// failed or cancelled download stays. Exactly one finished() per start(), always from the event
// loop.
class YtdlpDownload : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray infoJson;   // one video's, as the page analysis printed it
        QByteArray videoId;    // the format, or the picture of a pair
        QByteArray audioId;    // the sound of a pair; empty for one format
        QByteArray container;  // the result's extension for a pair, which yt-dlp merges
        QString folder;        // the private temporary folder
        QString stem;          // the result's name there, without extension
        YtdlpUserOptions user; // the user's cookie options
        // Only this part of the video, cut by yt-dlp (--download-sections,
        // at the key frames); none: the whole.
        std::optional<Section> section = std::nullopt;
    };

    explicit YtdlpDownload(QObject *parent = nullptr);
    ~YtdlpDownload() override;

    void start(const Request &request);

public slots:
    // Ends yt-dlp and its children (ffmpeg) at once; finished() reports Cancelled.
    void cancel();

signals:
    void logLine(const QString &line);
    void progress(int percent);
    void finished(const YtdlpDownloadResult &result);

private:
    // Writes the JSON yt-dlp loads, with unsafe ids renamed and only formats
    // of web addresses; the selection
    // for -f in *selection. Empty when it cannot be written, *error then says why.
    QString writeInfo(QByteArray *selection, QString *error) const;
    void onOutput(const QByteArray &chunk);
    void onEnd(const YtdlpRunEnd &end);
    QString deliver(QString *error) const;
    void fail(const QString &error);
    void finish(const YtdlpDownloadResult &result);

    Request request_;
    std::unique_ptr<QTemporaryDir> work_;
    YtdlpRun *run_ = nullptr;
    YtdlpProgress progress_;
    QByteArray partialLine_;
    QString printedPath_;           // the file yt-dlp names when it is done
    RateLimiter::Share limitShare_; // of the speed limit, while yt-dlp runs
};
