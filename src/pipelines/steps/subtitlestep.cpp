#include "pipelines/steps/subtitlestep.h"

#include "core/canceltoken.h"
#include "core/fileutil.h"
#include "core/reporter.h"
#include "pipelines/jobtemporaries.h"
#include "pipelines/steps/sponsorplan.h"
#include "pipelines/transferjob.h"
#include "pipelines/ytdlppick.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <utility>

namespace {

TransferOptions subtitleTransfer() {
    TransferOptions options;
    options.connections = 1;
    options.stallTimeoutMs = 10000;
    options.failuresInARow = 2;
    options.noProgressLimitMs = 30000;
    options.parallelFrom = SubtitleStep::kSubtitleBytes * 2; // never split
    options.spareBytes = 1LL << 20;
    return options;
}

// ffmpeg's demuxer for a subtitle file, named so that ffmpeg never probes a
// fetched file as some other container.
QString demuxer(const QByteArray &ext) {
    if (ext == "vtt")
        return QStringLiteral("webvtt");
    if (ext == "ass" || ext == "ssa")
        return QStringLiteral("ass");
    return QStringLiteral("srt");
}

QString label(const SubtitleSource &source) {
    return source.automatic ? source.language + QStringLiteral(" (automatic)") : source.language;
}

} // namespace

SubtitleStep::SubtitleStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries,
                           QString ffmpeg, SubtitleTask task, QObject *parent)
    : JobStep(parent), reporter_(reporter), token_(token), temporaries_(temporaries),
      ffmpeg_(reporter, token, std::move(ffmpeg)), task_(std::move(task)) {}

SubtitleStep::~SubtitleStep() {
    stop();
}

void SubtitleStep::getReady() {
    pending_ = task_.sources;
    fetching_ = true;
    fetchNext();
}

void SubtitleStep::stop() {
    stopped_ = true;
    if (transfer_)
        delete std::exchange(transfer_, nullptr);
    ffmpeg_.stop();
}

void SubtitleStep::fetchNext() {
    if (stopped_)
        return;
    if (pending_.isEmpty() || token_.isCancelled()) {
        fetching_ = false;
        if (waiting_)
            place();
        return;
    }
    const SubtitleSource source = pending_.takeFirst();
    QString target;
    try {
        target = temporaries_.make(PrivateTempFolder(), QStringLiteral("sub"),
                                   QLatin1Char('.') + QString::fromLatin1(source.ext));
    } catch (const std::exception &error) {
        reporter_.transferLog(QStringLiteral("Subtitles in ") + label(source) +
                              QStringLiteral(" left out: ") + QString::fromUtf8(error.what()));
        return fetchNext();
    }
    TransferOptions options = subtitleTransfer();
    if (task_.headerSource)
        options.headersFor = [stream = *task_.headerSource](const QUrl &address) {
            return HeadersFor(stream, address);
        };
    transfer_ = new TransferJob(source.url, target, options, this);
    connect(transfer_, &TransferJob::progress, this, [this](qint64 received, qint64 total) {
        if (received > kSubtitleBytes || total > kSubtitleBytes)
            transfer_->cancel();
    });
    connect(&token_, &CancelToken::cancelled, transfer_, &TransferJob::cancel);
    connect(transfer_, &TransferJob::finished, this,
            [this, source, target](const JobResult &result) {
                transfer_->deleteLater();
                transfer_ = nullptr;
                if (result.status == JobResult::Status::Done)
                    fetched_.append({source, target});
                else if (!token_.isCancelled())
                    reporter_.transferLog(
                        QStringLiteral("Subtitles in ") + label(source) +
                        QStringLiteral(" left out: ") + source.url + QStringLiteral(": ") +
                        (result.status == JobResult::Status::Cancelled
                             ? QStringLiteral("larger than %1 MiB").arg(kSubtitleBytes >> 20)
                             : result.cause));
                fetchNext();
            });
    transfer_->start();
}

void SubtitleStep::start(const StepInput &input) {
    input_ = input;
    if (fetching_)
        waiting_ = true;
    else
        place();
}

void SubtitleStep::place() {
    waiting_ = false;
    if (token_.isCancelled()) {
        // The media is complete: only the subtitles are left out.
        if (task_.only)
            return end(JobResult::cancelled());
        reporter_.transferLog(QStringLiteral("Subtitles left out: cancelled"));
        return done(input_.path);
    }
    if (fetched_.isEmpty()) {
        if (task_.only)
            return end(JobResult::failed(CauseKind::Network,
                                         QStringLiteral("no subtitle file could be had")));
        return done(input_.path);
    }
    const bool cut = task_.sponsor && task_.sponsor->cuts();
    if (!retimed_ && (task_.section || cut)) {
        retimed_ = true;
        toRetime_ = std::exchange(fetched_, {});
        return retimeNext();
    }
    reporter_.setPhase(JobPhase::Tagging);
    const SubtitleForm form =
        task_.only
            ? SubtitleForm::Beside
            : SubtitleFormFor(task_.kind, QLatin1Char('.') + QFileInfo(input_.finalName).suffix(),
                              task_.beside);
    if (form == SubtitleForm::Beside)
        writeBeside();
    else
        embed(form);
}

void SubtitleStep::embed(SubtitleForm form) {
    const QString ext = QLatin1Char('.') + QFileInfo(input_.finalName).suffix().toLower();
    QString output;
    try {
        output = temporaries_.make(PrivateTempFolder(), QStringLiteral("vousub"), ext);
    } catch (const std::exception &error) {
        reporter_.transferLog(QStringLiteral("Subtitles not embedded: ") +
                              QString::fromUtf8(error.what()));
        return done(input_.path);
    }
    QStringList args{QStringLiteral("-y"),       QStringLiteral("-v"), QStringLiteral("error"),
                     QStringLiteral("-nostdin"), QStringLiteral("-i"), input_.path};
    for (const Fetched &file : std::as_const(fetched_))
        args << QStringLiteral("-f") << demuxer(file.source.ext) << QStringLiteral("-i")
             << file.path;
    args << QStringLiteral("-map") << QStringLiteral("0:v?") << QStringLiteral("-map")
         << QStringLiteral("0:a?");
    for (qsizetype i = 0; i < fetched_.size(); ++i)
        args << QStringLiteral("-map") << QString::number(i + 1) + QStringLiteral(":s:0");
    args << QStringLiteral("-c") << QStringLiteral("copy");
    for (qsizetype i = 0; i < fetched_.size(); ++i) {
        const SubtitleSource &source = fetched_.at(i).source;
        const QString stream = QString::number(i);
        QString codec = QStringLiteral("mov_text");
        if (form == SubtitleForm::WebVtt || (form == SubtitleForm::Srt && source.ext == "vtt"))
            codec = QStringLiteral("webvtt");
        else if (form == SubtitleForm::Srt)
            codec = QStringLiteral("srt");
        args << QStringLiteral("-c:s:") + stream << codec;
        const QString language = ContainerLanguage(source.language);
        if (!language.isEmpty())
            args << QStringLiteral("-metadata:s:s:") + stream
                 << QStringLiteral("language=") + language;
        args << QStringLiteral("-metadata:s:s:") + stream
             << QStringLiteral("title=") + label(source);
    }
    args << QStringLiteral("-f")
         << (form == SubtitleForm::MovText  ? QStringLiteral("mp4")
             : form == SubtitleForm::WebVtt ? QStringLiteral("webm")
                                            : QStringLiteral("matroska"))
         << output;
    ffmpeg_.run(args, [this, output](bool ok, const QByteArray &, const QString &said) {
        if (!ok) {
            reporter_.transferLog(QStringLiteral("Subtitles not embedded: ") + said);
            return done(input_.path);
        }
        QStringList languages;
        for (const Fetched &file : std::as_const(fetched_))
            languages << label(file.source);
        reporter_.transferLog(QStringLiteral("Subtitles embedded: ") +
                              languages.join(QStringLiteral(", ")));
        done(output);
    });
}

void SubtitleStep::writeBeside() {
    convertNext();
}

void SubtitleStep::convertNext() {
    if (fetched_.isEmpty()) {
        if (!written_.isEmpty())
            reporter_.transferLog(QStringLiteral("Subtitles written: ") +
                                  written_.join(QStringLiteral(", ")));
        if (task_.only)
            return written_.isEmpty()
                       ? end(JobResult::failed(CauseKind::Conversion,
                                               QStringLiteral("no subtitle file could be written")))
                       : end(JobResult::done(written_.constFirst()), written_.constFirst());
        return done(input_.path);
    }
    const Fetched file = fetched_.takeFirst();
    QString srt;
    try {
        srt = temporaries_.make(PrivateTempFolder(), QStringLiteral("subsrt"),
                                QStringLiteral(".srt"));
    } catch (const std::exception &error) {
        reporter_.transferLog(QStringLiteral("Subtitles in ") + label(file.source) +
                              QStringLiteral(" not written: ") + QString::fromUtf8(error.what()));
        return convertNext();
    }
    ffmpeg_.run({QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                 QStringLiteral("-nostdin"), QStringLiteral("-f"), demuxer(file.source.ext),
                 QStringLiteral("-i"), file.path, QStringLiteral("-f"), QStringLiteral("srt"), srt},
                [this, file, srt](bool ok, const QByteArray &, const QString &said) {
                    if (!ok) {
                        reporter_.transferLog(QStringLiteral("Subtitles in ") + label(file.source) +
                                              QStringLiteral(" not written: ") + said);
                        return convertNext();
                    }
                    const QString target = WithoutExtension(input_.finalName) + QLatin1Char('.') +
                                           file.source.language + QStringLiteral(".srt");
                    QString error;
                    const QString placed = MoveToFreeName(srt, target, &error);
                    if (placed.isEmpty())
                        reporter_.transferLog(QStringLiteral("Subtitles in ") + label(file.source) +
                                              QStringLiteral(" not written: ") + error);
                    else
                        written_ << placed;
                    convertNext();
                });
}

void SubtitleStep::retimeNext() {
    if (toRetime_.isEmpty())
        return place();
    const Fetched file = toRetime_.takeFirst();
    const auto leftOut = [this, file](const QString &why) {
        reporter_.transferLog(QStringLiteral("Subtitles in ") + label(file.source) +
                              QStringLiteral(" left out: ") + why);
        retimeNext();
    };
    QString srt;
    try {
        srt = temporaries_.make(PrivateTempFolder(), QStringLiteral("subtime"),
                                QStringLiteral(".srt"));
    } catch (const std::exception &error) {
        return leftOut(QString::fromUtf8(error.what()));
    }
    ffmpeg_.run({QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                 QStringLiteral("-nostdin"), QStringLiteral("-f"), demuxer(file.source.ext),
                 QStringLiteral("-i"), file.path, QStringLiteral("-f"), QStringLiteral("srt"), srt},
                [this, file, srt, leftOut](bool ok, const QByteArray &, const QString &said) {
                    if (!ok)
                        return leftOut(said);
                    QFile in(srt);
                    if (!in.open(QIODevice::ReadOnly))
                        return leftOut(in.errorString());
                    const QByteArray moved =
                        RetimedSrt(in.read(kSubtitleBytes), task_.section, task_.sponsor.get());
                    in.close();
                    if (moved.isEmpty())
                        return leftOut(QStringLiteral("nothing of it falls in what is kept"));
                    QString cause;
                    if (!WriteFileAtomically(srt, moved, &cause))
                        return leftOut(cause);
                    SubtitleSource source = file.source;
                    source.ext = "srt";
                    fetched_.append({source, srt});
                    retimeNext();
                });
}

void SubtitleStep::done(const QString &path) {
    if (token_.isCancelled() && task_.only)
        return end(JobResult::cancelled());
    end(JobResult::done(path), input_.finalName);
}

SubtitleStep *MakeSubtitleStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries,
                               const QString &ffmpeg, const ExtrasChoice &choice,
                               const std::optional<YtdlpPick> &pick, DownloadKind kind,
                               std::shared_ptr<const SponsorFinding> sponsor, QObject *parent) {
    if (!choice.wantsSubtitles() && !choice.subtitlesOnly)
        return nullptr;
    SubtitleTask task;
    task.kind = kind;
    task.beside = choice.subtitlesBeside;
    task.only = choice.subtitlesOnly;
    task.section = choice.section;
    task.sponsor = std::move(sponsor);
    QStringList notes;
    if (!pick)
        notes << QStringLiteral("Subtitles: the page offers none");
    else {
        // A classic watch page names none; only yt-dlp's JSON does.
        task.sources = PlanSubtitles(
            ReadVideoExtras(QJsonDocument::fromJson(pick->infoJson).object()), choice, &notes);
        task.headerSource = pick->quality.video;
    }
    for (const QString &note : std::as_const(notes))
        reporter.transferLog(note);
    if (task.sources.isEmpty() && !task.only)
        return nullptr;
    return new SubtitleStep(reporter, token, temporaries, ffmpeg, std::move(task), parent);
}
