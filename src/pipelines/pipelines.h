#pragma once

#include "core/reporter.h"
#include "pipelines/transferoptions.h"
#include "pipelines/ytdlppick.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

class FfmpegRunner;
class HttpTransfer;
class QProcess;
class YtdlpDownload;

// The two download jobs: fetch the chosen stream, then keep it, convert it
// ("Video ") or extract its audio ("Audio only "). A conversion goes on in the
// runner after the call returns; jobEnded tells when the whole job is over.
class Pipelines : public QObject {
    Q_OBJECT
public:
    Pipelines(Reporter &reporter, FfmpegRunner &runner, QObject *parent = nullptr);
    ~Pipelines() override;

    // videoIndex: row of the video conversion list (-1 or 0: keep as downloaded).
    void DoDownloadVideo(const QString &VUrl, const QString &VFileName, const QString &ExePath,
                         int videoIndex);
    // audioIndex: row of the audio format list (-1: none chosen).
    void DoDownloadVideo2(const QString &VUrl, const QString &VFileName, const QString &ExePath,
                          int audioIndex, bool normalize);

    // The next job fetches this quality found by yt-dlp instead of VUrl: a
    // whole http(s) stream through our own transfer, anything else through
    // yt-dlp. Each job uses it once.
    void setYtdlpPick(std::optional<YtdlpPick> pick) { pick_ = std::move(pick); }

    // Retries, resume and connections of the transfers of later jobs.
    void setTransferOptions(const TransferOptions &options) { transferOptions_ = options; }

    // Ends a running transfer or conversion and removes the job's temporary files.
    void Cancel();

signals:
    void jobEnded(bool success, const QString &finalPath);

private:
    struct Names;
    Names prepare(const QString &VFileName, const QString &ExePath);
    // stream: the yt-dlp format being fetched, whose headers go to its own origin.
    void transfer(const QString &VUrl, const QString &FileIn, const YtdlpStream *stream = nullptr);
    void fetch(const QString &VUrl, const QString &FileIn);
    void fetchPair(const YtdlpQuality &quality, const QString &FileIn);
    void fetchByYtdlp(const YtdlpPick &pick, const QString &FileIn);
    void convert(const QString &FileIn, const QString &options, const QString &TempOut,
                 const QString &FinalOut);
    void removeTemporaries();

    Reporter &reporter_;
    FfmpegRunner &runner_;
    QStringList temporaries_; // this job's files in the temporary folder
    TransferOptions transferOptions_;
    HttpTransfer *transfer_ = nullptr; // the transfer under way, for Cancel
    QPointer<YtdlpDownload> ytdlp_;    // the download by yt-dlp under way, for Cancel
    QPointer<QProcess> merge_;         // the merge of a pair under way, for Cancel
    std::optional<YtdlpPick> pick_;
};
