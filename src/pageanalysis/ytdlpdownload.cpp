/*
 * Runs yt-dlp on JSON already at hand and hands over one finished file. start() makes a work
 * folder, writes the JSON into it and starts the child; onOutput() sorts what the child prints
 * into progress, the path of the result and log lines. When the child ends well, deliver() checks
 * that path and moves the file out of the work folder. Success, failure and cancelling all end in
 * finish(), which removes the folder before it tells the caller, so the move has to come first.
 */
#include "pageanalysis/ytdlpdownload.h"

#include "pageanalysis/ytdlpprogram.h"
#include "pageanalysis/ytdlprun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

void YtdlpDownload::start(const Request &request) {
    request_ = request;
    // One part for each format joined by "+": "137+140" has one plus and gives 2, a single "22"
    // gives 1.
    progress_ = YtdlpProgress(int(request.formatSpec.count('+')) + 1);
    QString whyMissing;
    const QString program = FindYtdlp(&whyMissing);
    if (program.isEmpty())
        return fail(whyMissing);
    // Inside the target folder, so that the rename in deliver() stays on one file system;
    // rename(2) cannot cross to another.
    work_ = std::make_unique<QTemporaryDir>(
        QDir(request.folder).absoluteFilePath(QStringLiteral("ytdlp-XXXXXX")));
    if (!work_->isValid())
        return fail(QStringLiteral("cannot make a folder in %1: %2")
                        .arg(request.folder, work_->errorString()));
    QFile info(work_->filePath(QStringLiteral("info.json")));
    // flush() brings a full disk to light here, before yt-dlp could be given a JSON file cut
    // short.
    if (!info.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        info.write(request.infoJson) != request.infoJson.size() || !info.flush())
        return fail(QStringLiteral("cannot write %1: %2").arg(info.fileName(), info.errorString()));
    info.close();

    // onOutput() depends on several of these: --newline ends each progress report with the line
    // break it splits at, and --print gives the path line it waits for. Printing alone would make
    // yt-dlp quiet, hence --progress.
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
        info.fileName(),
        QStringLiteral("-f"),
        QString::fromLatin1(request.formatSpec)};
    if (request.formatSpec.contains('+'))
        args << QStringLiteral("--merge-output-format") << QString::fromLatin1(request.container);
    // Only the real path is escaped; "%(ext)s" must reach yt-dlp as it is, for it to fill in the
    // extension.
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

// A chunk may end anywhere in a line: after "ab\ncd" the line "ab" is handled and "cd" waits for
// the next chunk. Progress is tried first, then a path, known by its leading "/"; if several come,
// the last one counts.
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
    // Output without a line break must not grow in memory without bound.
    if (partialLine_.size() > kLongestLine)
        partialLine_.clear();
}

void YtdlpDownload::onEnd(const YtdlpRunEnd &end) {
    // The run is still sending its signal, so it may only be deleted later; with run_ null, a
    // cancel() from now on does nothing.
    run_->deleteLater();
    run_ = nullptr;
    if (end.status != YtdlpStatus::Done)
        return finish({end.status, {}, end.error});
    QString error;
    const QString path = deliver(&error);
    if (path.isEmpty())
        return fail(error);
    finish({YtdlpStatus::Done, path, {}});
}

// The file yt-dlp named, checked to be a non-empty file of our work folder,
// moved beside it under the stem.
QString YtdlpDownload::deliver(QString *error) const {
    const QFileInfo written(printedPath_);
    // The path is only text from the child's output, so it must name a file directly in the work
    // folder. isFile() follows links, which is why a link is refused separately.
    if (printedPath_.isEmpty() || written.absolutePath() != QDir(work_->path()).absolutePath() ||
        !written.isFile() || written.isSymLink() || written.size() == 0) {
        *error = QStringLiteral("yt-dlp did not deliver a file");
        return {};
    }
    // The extension is the one yt-dlp chose: "media.mp4" with the stem "clip" becomes "clip.mp4".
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
    QTimer::singleShot(0, this, [this, error] { finish({YtdlpStatus::Failed, {}, error}); });
}

void YtdlpDownload::finish(const YtdlpDownloadResult &result) {
    work_.reset(); // the work folder and whatever a failed run left in it
    emit finished(result);
}
