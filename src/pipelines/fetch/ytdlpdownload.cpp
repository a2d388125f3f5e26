#include "pipelines/fetch/ytdlpdownload.h"

#include "core/userinfo.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/ytdlpprogram.h"
#include "pageanalysis/ytdlprun.h"
#include "pageanalysis/ytdlpstream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

namespace {

constexpr qsizetype kLongestLine = 64 * 1024;

// An output template is read by yt-dlp: "%" of a real path must be doubled.
QString TemplateText(const QString &path) {
    return QString(path).replace(QLatin1Char('%'), QStringLiteral("%%"));
}

} // namespace

YtdlpDownload::YtdlpDownload(QObject *parent) : QObject(parent) {}

YtdlpDownload::~YtdlpDownload() {
    // The child goes before its folder.
    delete run_;
}

namespace {

// Renames format id in the video's JSON to name; true when the video has it.
bool Rename(QJsonObject &video, const QByteArray &id, const QString &name) {
    const QString wanted = QString::fromUtf8(id);
    if (!video.contains(QLatin1String("formats"))) {
        // An answer of one address is its own format.
        if (video.value(QLatin1String("format_id")).toString() != wanted)
            return false;
        video.insert(QLatin1String("format_id"), name);
        return true;
    }
    QJsonArray formats = video.value(QLatin1String("formats")).toArray();
    for (qsizetype i = 0; i < formats.size(); ++i) {
        QJsonObject format = formats.at(i).toObject();
        if (format.value(QLatin1String("format_id")).toString() != wanted)
            continue;
        format.insert(QLatin1String("format_id"), name);
        formats.replace(i, format);
        video.insert(QLatin1String("formats"), formats);
        return true;
    }
    return false;
}

// Takes every format naming an address that is not http or https out of the
// video, so that whatever yt-dlp selects it reads from the web only (an answer
// of one address is its own format). The cause when one of wanted went, or the
// video itself is such an answer.
QString OnlyWebFormats(QJsonObject &video, const QByteArrayList &wanted) {
    if (!video.contains(QLatin1String("formats")))
        return AddressRefusal(video);
    QJsonArray kept;
    QString cause;
    for (const QJsonValue &value : video.value(QLatin1String("formats")).toArray()) {
        const QJsonObject format = value.toObject();
        const QString refusal = AddressRefusal(format);
        if (refusal.isEmpty())
            kept.append(value);
        else if (wanted.contains(format.value(QLatin1String("format_id")).toString().toUtf8()))
            cause = refusal;
    }
    video.insert(QLatin1String("formats"), kept);
    return cause;
}

// yt-dlp sends a format's http_headers to whatever host the format names: a
// Referer there names the page without its credentials. True when one changed
// (RefererWithoutUserInfo).
bool RefererWithoutUserInfo(QJsonObject &holder) {
    QJsonObject headers = holder.value(QLatin1String("http_headers")).toObject();
    bool changed = false;
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (it.key().compare(QLatin1String("referer"), Qt::CaseInsensitive) == 0 &&
            HasUserInfo(it.value().toString())) {
            it.value() = WithoutUserInfo(it.value().toString());
            changed = true;
        }
    if (changed)
        holder.insert(QLatin1String("http_headers"), headers);
    return changed;
}

void RefererWithoutUserInfoInAll(QJsonObject &video) {
    RefererWithoutUserInfo(video);
    QJsonArray formats = video.value(QLatin1String("formats")).toArray();
    bool formatChanged = false;
    for (qsizetype i = 0; i < formats.size(); ++i) {
        QJsonObject format = formats.at(i).toObject();
        if (RefererWithoutUserInfo(format)) {
            formats.replace(i, format);
            formatChanged = true;
        }
    }
    if (formatChanged)
        video.insert(QLatin1String("formats"), formats);
}

} // namespace

QString YtdlpDownload::writeInfo(QByteArray *selection, QString *error) const {
    QByteArrayList ids;
    const QJsonDocument answer = QJsonDocument::fromJson(request_.infoJson);
    if (!answer.isObject()) {
        *error = QStringLiteral("the page analysis's answer is not a JSON object");
        return {};
    }
    QJsonObject video = answer.object();
    const QByteArrayList wanted = request_.audioId.isEmpty()
                                      ? QByteArrayList{request_.videoId}
                                      : QByteArrayList{request_.videoId, request_.audioId};
    // The last look before yt-dlp (and the ffmpeg it runs) reads any address.
    // One video, as it was looked at: an answer of another type ("url",
    // "playlist") would have yt-dlp read an address anew.
    video.insert(QLatin1String("_type"), QStringLiteral("video"));
    if (const QString refusal = OnlyWebFormats(video, wanted); !refusal.isEmpty()) {
        *error = refusal;
        return {};
    }
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (SafeForSelection(wanted.at(i))) {
            ids.append(wanted.at(i));
            continue;
        }
        // Only letters and "-": nothing yt-dlp reads or rewrites.
        const QString name = QStringLiteral("tavrix-pick-") + (i == 0 ? "first" : "second");
        if (!Rename(video, wanted.at(i), name)) {
            *error = QStringLiteral("the page analysis has no format ") +
                     QString::fromUtf8(wanted.at(i));
            return {};
        }
        ids.append(name.toUtf8());
    }
    RefererWithoutUserInfoInAll(video);
    // Always our own writing of what was looked at: yt-dlp's JSON reader must
    // not read the text otherwise (a key given twice, say).
    const QByteArray json = QJsonDocument(video).toJson(QJsonDocument::Compact);
    *selection = ids.join('+');

    // The page's addresses in it may hold credentials: for our eyes only.
    QFile info(work_->filePath(QStringLiteral("info.json")));
    if (!info.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        info.write(json) != json.size() || !info.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(info.fileName(), info.errorString());
        return {};
    }
    return info.fileName();
}

void YtdlpDownload::start(const Request &request) {
    request_ = request;
    progress_ = YtdlpProgress(request.audioId.isEmpty() ? 1 : 2);
    QString whyMissing;
    const QString program = FindYtdlp(&whyMissing);
    if (program.isEmpty())
        return fail(whyMissing);
    work_ = std::make_unique<QTemporaryDir>(
        QDir(request.folder).absoluteFilePath(QStringLiteral("ytdlp-XXXXXX")));
    if (!work_->isValid())
        return fail(QStringLiteral("cannot make a folder in %1: %2")
                        .arg(request.folder, work_->errorString()));
    QByteArray selection;
    QString error;
    const QString info = writeInfo(&selection, &error);
    if (info.isEmpty())
        return fail(error);

    QStringList args = {
        QStringLiteral("--ignore-config"), // the user's options must not move the file
        QStringLiteral("--no-cache-dir"),
        QStringLiteral("--no-warnings"),
        QStringLiteral("--no-mtime"),
        QStringLiteral("--newline"),
        QStringLiteral("--progress"),
        QStringLiteral("--no-simulate"),
        QStringLiteral("--print"),
        QStringLiteral("after_move:filepath"),
        QStringLiteral("--load-info-json"),
        info,
        QStringLiteral("-f"),
        QString::fromUtf8(selection)};
    args += request.user.arguments();
    if (request.section) // a section: yt-dlp fetches only that part
        // Debian's yt-dlp hands ffmpeg "-t inf" for an end of "inf", which
        // ffmpeg refuses: to the end is a hundred hours.
        args << QStringLiteral("--download-sections")
             << QStringLiteral("*%1-%2")
                    .arg(request.section->start, 0, 'f', 3)
                    .arg(request.section->toEnd() ? 360000.0 : request.section->end, 0, 'f', 3);
    // Its share of the process's speed limit, held until it ends.
    limitShare_ = NetworkContext::current().rateLimiter().takeShare();
    args += NetworkContext::current().ytdlpArguments(limitShare_);
    if (!request.audioId.isEmpty())
        args << QStringLiteral("--merge-output-format") << QString::fromLatin1(request.container);
    args << QStringLiteral("-o")
         << TemplateText(work_->filePath(QStringLiteral("media"))) + QStringLiteral(".%(ext)s");
    emit logLine(YtdlpCommandText(program, args));

    run_ = new YtdlpRun(this);
    connect(run_, &YtdlpRun::output, this, &YtdlpDownload::onOutput);
    connect(run_, &YtdlpRun::finished, this, &YtdlpDownload::onEnd);
    run_->start(program, args);
}

void YtdlpDownload::cancel() {
    if (run_)
        run_->cancel();
}

void YtdlpDownload::onOutput(const QByteArray &chunk) {
    partialLine_ += chunk;
    qsizetype from = 0;
    for (qsizetype eol; (eol = partialLine_.indexOf('\n', from)) >= 0; from = eol + 1) {
        const QByteArray line = partialLine_.mid(from, eol - from).trimmed();
        if (const std::optional<int> percent = progress_.feed(line))
            emit progress(*percent);
        else if (line.startsWith('/'))
            printedPath_ = QString::fromUtf8(line);
        else if (!line.isEmpty() && !line.startsWith("[download]"))
            emit logLine(QString::fromUtf8(line));
    }
    partialLine_.remove(0, from);
    if (partialLine_.size() > kLongestLine)
        partialLine_.clear();
}

void YtdlpDownload::onEnd(const YtdlpRunEnd &end) {
    run_->deleteLater();
    run_ = nullptr;
    if (end.status != JobResult::Status::Done)
        return finish({end.status, {}, end.cause});
    QString error;
    const QString path = deliver(&error);
    if (path.isEmpty())
        return fail(error);
    finish({JobResult::Status::Done, path, {}});
}

// The file yt-dlp named, checked to be a non-empty file of our work folder,
// moved beside it under the stem.
QString YtdlpDownload::deliver(QString *error) const {
    const QFileInfo written(printedPath_);
    if (printedPath_.isEmpty() || written.absolutePath() != QDir(work_->path()).absolutePath() ||
        !written.isFile() || written.isSymLink() || written.size() == 0) {
        *error = QStringLiteral("yt-dlp did not deliver a file");
        return {};
    }
    const QString target =
        QDir(request_.folder).filePath(request_.stem + QLatin1Char('.') + written.suffix());
    // rename(2) replaces what a dead job left under the name, a link included,
    // never following it.
    if (std::rename(QFile::encodeName(written.filePath()).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        *error = QStringLiteral("cannot move %1 to %2").arg(written.filePath(), target);
        return {};
    }
    return target;
}

void YtdlpDownload::fail(const QString &error) {
    // Later, like every other end: the caller may still be inside start().
    QTimer::singleShot(0, this, [this, error] { finish({JobResult::Status::Failed, {}, error}); });
}

void YtdlpDownload::finish(const YtdlpDownloadResult &result) {
    work_.reset(); // the work folder and whatever a failed run left in it
    limitShare_ = {};
    emit finished(result);
}
