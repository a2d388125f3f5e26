#include "pipelines/fetch/pairfetch.h"

#include "core/errors.h"
#include "core/jobprogress.h"
#include "core/childprocess.h"
#include "pipelines/fetch/ytdlpmerge.h"
#include "pipelines/partrecord.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <memory>

void PairFetch::begin() {
    const YtdlpQuality &quality = task_.pick->quality;
    const QString video = task_.target + QStringLiteral(".video");
    const QString audio = task_.target + QStringLiteral(".audio");
    if (!task_.keepPartials) {
        temporaries_.add(video);
        temporaries_.add(audio);
    }
    setSpan({quality.audio->size > 0, 0, std::max<qint64>(quality.audio->size, 0), 0});
    transfer(QString::fromUtf8(quality.video.url), video, &quality.video, [this, video, audio] {
        const YtdlpStream &sound = current(*task_.pick->quality.audio);
        span().before = QFileInfo(video).size();
        span().after = 0;
        transfer(QString::fromUtf8(sound.url), audio, &sound,
                 [this, video, audio] { merge(video, audio); });
    });
}

void PairFetch::merge(const QString &video, const QString &audio) {
    auto *ffmpeg = new QProcess(this);
    auto errors = std::make_shared<QByteArray>();
    connect(&token_, &CancelToken::cancelled, ffmpeg, &QProcess::kill);
    connect(ffmpeg, &QProcess::readyReadStandardError, this,
            [ffmpeg, errors] { *errors = (*errors + ffmpeg->readAllStandardError()).right(2000); });
    const auto ended = [this, ffmpeg, errors, video, audio] {
        ffmpeg->deleteLater();
        const bool merged = ffmpeg->exitStatus() == QProcess::NormalExit && ffmpeg->exitCode() == 0;
        if (merged && task_.keepPartials)
            recordComplete(task_.target);
        if (merged || !task_.keepPartials) {
            for (const QString &part : {video, audio}) {
                QFile::remove(part);
                QFile::remove(RecordPath(part));
            }
        }
        if (stopIfCancelled())
            return;
        if (merged) {
            succeed();
            return;
        }
        const QString said = QString::fromUtf8(*errors).trimmed().section(QLatin1Char('\n'), -1);
        const QString cause = QStringLiteral("ffmpeg could not merge the picture and the sound: ") +
                              (said.isEmpty() ? ffmpeg->errorString() : said);
        fail(SystemCauseIn(cause, CauseKind::Tool), cause);
    };
    connect(ffmpeg, &QProcess::finished, this, ended);
    connect(ffmpeg, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended();
    });
    DieWithUs(*ffmpeg);
    ffmpeg->start(task_.ffmpeg, MergeArguments(video, audio, task_.target));
}
