// The fetch step of a job: the strategy its quality asks for, and the
// partial downloads a queued item keeps between attempts.
#include "pipelines/downloadjob.h"

#include "core/errors.h"
#include "media/ffmpegrunner.h"
#include "pipelines/fetch/fetchstrategy.h"
#include "pipelines/partrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void DownloadJob::fetch() {
    if (stopIfCancelled())
        return;
    if (usesPartials() && CompleteOnDisk(download_)) {
        // An earlier attempt fetched it and stopped in a later step.
        reporter_.transferLog(QStringLiteral("The download was complete after an earlier attempt: "
                                             "it is not fetched again"));
        fetched();
        return;
    }
    FetchTask task{request_.quality.url, request_.pick,  download_,        usesPartials(),
                   request_.transfer,    request_.ytdlp, runner_.program()};
    if (sectionFetched_)
        task.section = request_.extras.section;
    FetchStrategy *fetch = MakeFetch(progress_, token_, temporaries_, std::move(task), this);
    connect(fetch, &FetchStrategy::finished, this, [this, fetch](const JobResult &result) {
        fetch->deleteLater();
        if (result.status == JobResult::Status::Done)
            step([this] { fetched(); });
        else
            finish(result);
    });
    fetch->start();
}

QString DownloadJob::partialPath(const QString &ext) const {
    const QString folder = QDir(request_.partialFolder).absolutePath();
    if (!QDir().mkpath(folder))
        throw JobError((QStringLiteral("cannot make the folder for partial downloads ") + folder)
                           .toStdString());
    return folder + QStringLiteral("/download") + ext;
}

void DownloadJob::removePartials() {
    if (!usesPartials())
        return;
    // Every name the job's steps use in the folder starts so: the download,
    // its pair's parts, yt-dlp's files, their part files and records.
    QDir folder(request_.partialFolder);
    for (const QFileInfo &file :
         folder.entryInfoList({QStringLiteral("download*")}, QDir::Files | QDir::Hidden))
        QFile::remove(file.absoluteFilePath());
}
