#pragma once

#include "pageanalysis/ytdlpprogress.h"
#include "pageanalysis/ytdlpresult.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class YtdlpRun;

// A download by yt-dlp itself, for formats our transfer does not speak (HLS,
// DASH segments, ...): yt-dlp is given the JSON of the page analysis back
// (--load-info-json), so the page is not asked again, and the format to
// fetch. It works in a folder of its own inside the given private folder;
// the finished file is moved to folder/stem.<its extension>, and nothing of
// a failed or cancelled download stays. Exactly one finished() per start(),
// always from the event loop.
class YtdlpDownload : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray infoJson;   // as the page analysis printed it
        QByteArray formatSpec; // "ID" or "VIDEO+AUDIO" (YtdlpQuality::formatSpec)
        QByteArray container;  // the result's extension for a pair, which yt-dlp merges
        QString folder;        // the private temporary folder
        QString stem;          // the result's name there, without extension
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
    QString printedPath_; // the file yt-dlp names when it is done
};
