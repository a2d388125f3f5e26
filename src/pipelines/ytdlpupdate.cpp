/*
 * Carries one update from the question for the latest release to the renamed program, as a chain
 * of steps on the event loop. Four fetches follow one another (release answer, sums, signature,
 * program), and their results wait in members until install() checks them; then come a trial run
 * and the rename. Each step either starts the next or finishes through end(), which refuse() also
 * uses. The update lock is held from before the first fetch until end() has written the record, so
 * the folder has one writer at a time.
 */
#include "pipelines/ytdlpupdate.h"

#include "core/fileutil.h"
#include "pageanalysis/ytdlpprogram.h"
#include "pageanalysis/ytdlprun.h"
#include "pipelines/ytdlpstore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 kSmallFileBytes = 1024 * 1024;
constexpr int kTryWaitMs = 60000;
constexpr qsizetype kTryOutputBytes = 4096;
constexpr int kReplaceRetryMs = 1000;

// Indexed by int(step), so the order of the names must match the values of Step.
const char *AssetName(int step) {
    static const char *names[] = {"the release answer", kYtdlpSumsAsset, kYtdlpSignatureAsset,
                                  kYtdlpAsset};
    return names[step];
}

// fsync of a folder, so that a rename in it survives a crash.
void SyncFolder(const QString &path) {
    const Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

} // namespace

YtdlpUpdate::YtdlpUpdate(QObject *parent) : QObject(parent) {}

YtdlpUpdate::~YtdlpUpdate() = default;

void YtdlpUpdate::start() {
    // Later, like every other end: the caller may still be inside start().
    QTimer::singleShot(0, this, [this] {
        QString cause;
        if (!PrepareYtdlpFolder(&cause))
            return refuse(cause);
        // The order matters: the lock file lies in the folder just prepared, and leftovers may be
        // removed only once the lock is held, or a running update would lose its file.
        lock_ = std::make_unique<QLockFile>(YtdlpUpdateLockPath());
        lock_->setStaleLockTime(0); // stale only once its process is gone, as after a kill
        if (!lock_->tryLock(0)) {
            // With lock_ empty, end() leaves the record alone; it belongs to the update that holds
            // the lock.
            lock_.reset();
            return refuse(QStringLiteral("another update of yt-dlp is under way"));
        }
        if (const int left = RemoveYtdlpLeftovers(); left > 0)
            emit logLine(QStringLiteral("Removed %1 file(s) an interrupted update left").arg(left));
        const QUrl address = YtdlpReleasesAddress();
        emit logLine(QStringLiteral("Asking %1 for yt-dlp's latest release")
                         .arg(address.toDisplayString(QUrl::RemoveUserInfo)));
        fetch(Step::Release, address, kSmallFileBytes, limits_.smallTotalMs);
    });
}

// Runs one fetch at a time: onFetched() has emptied fetch_ before it asks for the next. maxBytes
// and totalMs bound this step, while the limit on silence is common to all.
void YtdlpUpdate::fetch(Step step, const QUrl &url, qint64 maxBytes, int totalMs) {
    fetch_ = std::make_unique<ReleaseFetch>(
        url, ReleaseFetch::Limits{maxBytes, limits_.silenceMs, totalMs});
    connect(fetch_.get(), &ReleaseFetch::finished, this,
            [this, step](const QByteArray &body, const QString &cause) {
                onFetched(step, body, cause);
            });
    fetch_->start();
}

void YtdlpUpdate::onFetched(Step step, const QByteArray &body, const QString &cause) {
    // The fetch is still emitting its signal, so it is deleted later, and fetch_ is free for the
    // next step.
    fetch_.release()->deleteLater();
    if (!cause.isEmpty())
        return refuse(QStringLiteral("%1 could not be fetched: %2")
                          .arg(QLatin1String(AssetName(int(step))), cause));
    switch (step) {
    case Step::Release:
        return onRelease(body);
    case Step::Sums:
        // Merely kept here; sums and signature are checked in install(), after the program has
        // arrived.
        sums_ = body;
        return fetch(Step::Signature, release_.signature, kSmallFileBytes, limits_.smallTotalMs);
    case Step::Signature:
        signature_ = body;
        emit logLine(QStringLiteral("Fetching %1")
                         .arg(release_.program.toDisplayString(QUrl::RemoveUserInfo)));
        return fetch(Step::Program, release_.program, MaxProgramBytes, limits_.programTotalMs);
    case Step::Program:
        program_ = body;
        return install();
    }
}

void YtdlpUpdate::onRelease(const QByteArray &json) {
    QString cause;
    if (!ReadYtdlpRelease(json, &release_, &cause))
        return refuse(cause);
    // Kept in a member because onTried() compares it with what the new program prints.
    releaseVersion_ = ParseYtdlpVersion(release_.tag);
    if (!releaseVersion_.valid())
        return refuse(
            QStringLiteral("the release's tag %1 is not a yt-dlp version").arg(release_.tag));
    // The one an update replaces; TAVRIX_YTDLP, when set, still wins over both.
    const YtdlpChoice inUse = ChooseInstalledYtdlp();
    // When no yt-dlp is found, there is nothing to compare with and the update goes on.
    if (!inUse.program.isEmpty()) {
        const YtdlpVersion current = YtdlpProgramVersion(inUse.program);
        // Negative when the release is the older one: release 2024.12.06 against 2024.12.13 in use
        // is refused, the reverse goes on to the fetches.
        const int order = CompareYtdlpVersions(releaseVersion_, current);
        if (order < 0)
            return refuse(QStringLiteral("release %1 is older than yt-dlp %2 in use (%3): no "
                                         "downgrade")
                              .arg(release_.tag, current.text, inUse.program));
        if (order == 0)
            return end({YtdlpUpdateResult::Outcome::Current, release_.tag, inUse.program,
                        QStringLiteral("yt-dlp %1 in use (%2) is the latest release")
                            .arg(current.text, inUse.program)});
    }
    emit logLine(QStringLiteral("Latest release: yt-dlp %1").arg(release_.tag));
    fetch(Step::Sums, release_.sums, kSmallFileBytes, limits_.smallTotalMs);
}

// The signature speaks for the sums alone, and the program is tied to it through its hash. So the
// signature is checked before SumFor() reads the list, and both checks pass before the program is
// written or run.
void YtdlpUpdate::install() {
    QString cause;
    QString keyCause;
    const QByteArray key = TrustedYtdlpKey(&keyCause);
    if (key.isEmpty())
        return refuse(keyCause);
    if (!VerifyYtdlpSignature(sums_, signature_, key, &cause))
        return refuse(cause);
    emit logLine(QStringLiteral("SHA2-256SUMS is signed by the trusted key"));
    const QByteArray expected = SumFor(sums_, QLatin1String(kYtdlpAsset));
    if (expected.isEmpty())
        return refuse(
            QStringLiteral("SHA2-256SUMS names no %1 file").arg(QLatin1String(kYtdlpAsset)));
    // toHex() gives lower-case digits, as SumFor() does, so the two compare byte for byte.
    if (QCryptographicHash::hash(program_, QCryptographicHash::Sha256).toHex() != expected)
        return refuse(QStringLiteral("the fetched %1 does not match its SHA-256 in SHA2-256SUMS")
                          .arg(QLatin1String(kYtdlpAsset)));

    // Under a temporary name in the same folder, so that the rename that
    // puts it in place is atomic and a killed update leaves the old one.
    const QString folder = YtdlpUpdateFolder();
    // A member rather than a local: the trial run and the wait for a free moment outlast this
    // function, and destroying the object removes the file.
    incoming_ = std::make_unique<IncomingFile>(folder);
    IncomingFile &incoming = *incoming_;
    if (!incoming.write(program_))
        return refuse(QStringLiteral("the new yt-dlp cannot be written in %1: %2")
                          .arg(folder, incoming.error()));
    // The bytes are on disk now, so the memory need not be held through the trial and the wait.
    program_.clear();
    emit logLine(QStringLiteral("Trying the new yt-dlp: %1 --version").arg(incoming.fileName()));
    tryRun_ = std::make_unique<YtdlpRun>();
    connect(tryRun_.get(), &YtdlpRun::output, this, [this](const QByteArray &chunk) {
        // Keeps the first 4096 bytes and drops the rest: with 4000 held, a chunk of 300 adds 96.
        if (tried_.size() < kTryOutputBytes)
            tried_ += chunk.left(kTryOutputBytes - tried_.size());
    });
    connect(tryRun_.get(), &YtdlpRun::finished, this, &YtdlpUpdate::onTried);
    // The run is the timer's context object, so the timer goes with it and the captured pointer
    // cannot outlive the run.
    QTimer::singleShot(kTryWaitMs, tryRun_.get(), [run = tryRun_.get()] {
        run->stop(QStringLiteral("no answer within %1 s").arg(kTryWaitMs / 1000));
    });
    tryRun_->start(incoming.fileName(), {QStringLiteral("--version")});
}

void YtdlpUpdate::onTried(const YtdlpRunEnd &end) {
    tryRun_.release()->deleteLater();
    if (end.status != JobResult::Status::Done)
        return refuse(QStringLiteral("the new yt-dlp did not run: %1").arg(end.cause));
    // The first line alone counts, so "2024.12.13" followed by a newline becomes "2024.12.13"; the
    // cut to 100 characters keeps the refusal's text short.
    const QString printed =
        QString::fromUtf8(tried_).section(QLatin1Char('\n'), 0, 0).trimmed().left(100);
    const YtdlpVersion version = ParseYtdlpVersion(printed);
    // A matching hash does not show that the program runs here or that it is the release the tag
    // names; this answer does.
    if (!version.valid() || CompareYtdlpVersions(version, releaseVersion_) != 0)
        return refuse(QStringLiteral("the new yt-dlp says it is \"%1\", not release %2")
                          .arg(printed, release_.tag));
    putInPlace();
}

void YtdlpUpdate::putInPlace() {
    // Between jobs only: a download may be using the one in place now.
    if (mayReplace_ && !mayReplace_()) {
        if (!waiting_)
            emit logLine(QStringLiteral("The new yt-dlp waits until no download runs"));
        waiting_ = true;
        QTimer::singleShot(kReplaceRetryMs, this, &YtdlpUpdate::putInPlace);
        return;
    }
    IncomingFile &incoming = *incoming_;
    const QString folder = YtdlpUpdateFolder();
    const QString target = YtdlpUpdatedProgram();
    if (std::rename(QFile::encodeName(incoming.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        return refuse(
            QStringLiteral("the new yt-dlp cannot be put in place: %1").arg(ErrnoText(errno)));
    // Must come before end(), which destroys incoming_ and with it removes a file not marked as
    // kept.
    incoming.keep();
    SyncFolder(folder);

    // Read first so that the fields of the last check survive; end() then reads the record again
    // and adds its own, leaving the version written here.
    YtdlpUpdateRecord record = ReadYtdlpUpdateRecord();
    record.version = release_.tag;
    record.from = release_.program.toString(QUrl::RemoveUserInfo);
    record.installed = QDateTime::currentDateTimeUtc();
    QString ignored;
    // A failure here does not undo the update: the program is already in place.
    WriteYtdlpUpdateRecord(record, &ignored);
    end({YtdlpUpdateResult::Outcome::Installed, release_.tag, target,
         QStringLiteral("yt-dlp %1 installed as %2").arg(release_.tag, target)});
}

// The tag is empty when the refusal comes before the release answer was read.
void YtdlpUpdate::refuse(const QString &cause) {
    end({YtdlpUpdateResult::Outcome::Refused, release_.tag, {}, cause});
}

void YtdlpUpdate::end(YtdlpUpdateResult result) {
    // The first end counts; later calls do nothing, so finished goes out once.
    if (std::exchange(ended_, true))
        return;
    incoming_.reset(); // a program not put in place goes
    // A refusal before the lock was taken leaves lastCheck as it was, so it does not put off the
    // next daily check.
    if (lock_) {
        YtdlpUpdateRecord record = ReadYtdlpUpdateRecord();
        record.lastCheck = QDateTime::currentDateTimeUtc();
        record.lastOutcome = result.outcome == YtdlpUpdateResult::Outcome::Refused
                                 ? QStringLiteral("refused: ") + result.cause
                                 : result.cause;
        QString ignored;
        WriteYtdlpUpdateRecord(record, &ignored);
        // Let go after the record is written and before finished goes out, so a receiver can start
        // another update at once.
        lock_.reset();
    }
    // Queued, so the receiver may delete this job from its slot.
    QTimer::singleShot(0, this, [this, result] { emit finished(result); });
}
