/*
 * Picks the yt-dlp to run, learns its version and builds the arguments that ask it for a page. A
 * program named in the environment ends the search; otherwise the updated copy and the one on PATH
 * compete, and their versions are compared only when both exist. A version is looked up in memory,
 * then in a JSON file kept between runs, and only then by running the program, which can block the
 * caller. The command is built without knowing the program, and its input has to reach the process
 * along with its arguments.
 */
#include "pageanalysis/ytdlpprogram.h"

#include "core/fileutil.h"
#include "core/userinfo.h"
#include "pageanalysis/groupprocess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

namespace {

// Applies to the start and to the finish separately, so one question can block for up to 20
// seconds.
constexpr int kVersionWaitMs = 10000;
// A longer file is cut here, no longer parses and counts as an empty cache.
constexpr qint64 kVersionCacheBytes = 64 * 1024;
constexpr qsizetype kVersionCacheEntries = 16;

} // namespace

QString YtdlpUpdateFolder() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Tavrix/yt-dlp");
}

QString YtdlpUpdatedProgram() {
    return YtdlpUpdateFolder() + QStringLiteral("/yt-dlp");
}

YtdlpChoice ChooseYtdlp() {
    YtdlpChoice choice;
    const QString configured = qEnvironmentVariable("TAVRIX_YTDLP");
    if (!configured.isEmpty()) {
        const QFileInfo info(configured);
        if (info.isFile() && info.isExecutable())
            return {info.absoluteFilePath(), YtdlpSource::Configured, {}};
        // A configured path that cannot be run ends the search: falling back would hide the user's
        // mistake behind another yt-dlp.
        choice.whyMissing = QStringLiteral("yt-dlp not found at %1 (TAVRIX_YTDLP)").arg(configured);
        return choice;
    }
    return ChooseInstalledYtdlp();
}

YtdlpChoice ChooseInstalledYtdlp() {
    YtdlpChoice choice;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("yt-dlp"));
    const QFileInfo updated(YtdlpUpdatedProgram());
    const bool hasUpdated = updated.isFile() && updated.isExecutable();
    // With nothing on PATH the test stops early and no program is run for its version.
    if (hasUpdated &&
        (onPath.isEmpty() || CompareYtdlpVersions(YtdlpProgramVersion(updated.filePath()),
                                                  YtdlpProgramVersion(onPath)) >= 0))
        return {updated.filePath(), YtdlpSource::Updated, {}};
    if (!onPath.isEmpty())
        return {onPath, YtdlpSource::Path, {}};
    choice.whyMissing = QStringLiteral("yt-dlp not found: pages of other sites need it");
    return choice;
}

QString FindYtdlp(QString *whyMissing) {
    const YtdlpChoice choice = ChooseYtdlp();
    // whyMissing is written only on failure, so a caller's text stays untouched when a program is
    // found.
    if (choice.program.isEmpty())
        *whyMissing = choice.whyMissing;
    return choice.program;
}

namespace {

// What earlier runs of Tavrix learnt: a file's version by its path, size and
// times, so that a program is asked once per version, not once per process.
QString VersionCachePath() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/Tavrix/ytdlp-versions.json");
}

QJsonObject ReadVersionCache() {
    QFile file(VersionCachePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.read(kVersionCacheBytes)).object();
}

YtdlpVersion AskVersion(const QString &program) {
    // Bounded, and never through a shell: the program only names itself.
    GroupProcess process;
    // With the null device as input, a program that reads standard input gets end of file instead
    // of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {QStringLiteral("--version")}, QIODevice::ReadOnly);
    if (process.waitForStarted(kVersionWaitMs) && process.waitForFinished(kVersionWaitMs) &&
        process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return ParseYtdlpVersion(QString::fromUtf8(process.readAllStandardOutput().left(200))
                                     .section(QLatin1Char('\n'), 0, 0));
    return {};
}

} // namespace

YtdlpVersion YtdlpProgramVersion(const QString &program) {
    static QMutex lock;
    static QHash<QString, YtdlpVersion> known;
    // Held even while the program runs: a second thread asking for the same file waits for the
    // answer instead of starting it again.
    const QMutexLocker locked(&lock);
    const QFileInfo info(program);
    // The path comes first because the clean-up below takes it back out with section(). The
    // metadata change time also catches a file replaced by one of equal size and modification
    // time.
    const QString key =
        info.absoluteFilePath() + QLatin1Char('\n') + QString::number(info.size()) +
        QLatin1Char('\n') + QString::number(info.lastModified().toMSecsSinceEpoch()) +
        QLatin1Char('\n') + QString::number(info.metadataChangeTime().toMSecsSinceEpoch());
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    QJsonObject cache = ReadVersionCache();
    YtdlpVersion version = ParseYtdlpVersion(cache.value(key).toString());
    if (!version.valid()) {
        version = AskVersion(info.absoluteFilePath());
        // Only what was learnt: a program that did not answer is asked again.
        if (version.valid()) {
            // The files of other times go: one entry a program.
            for (const QString &old : cache.keys())
                if (old.section(QLatin1Char('\n'), 0, 0) == info.absoluteFilePath() ||
                    cache.size() > kVersionCacheEntries)
                    cache.remove(old);
            cache.insert(key, version.text);
            QDir().mkpath(QFileInfo(VersionCachePath()).path());
            QString ignored;
            WriteFileAtomically(VersionCachePath(), QJsonDocument(cache).toJson(), &ignored);
        }
    }
    // An invalid version is kept too, so an unresponsive program costs its wait once per process
    // while its file is unchanged.
    known.insert(key, version);
    return version;
}

QString YtdlpSourceText(YtdlpSource source) {
    switch (source) {
    case YtdlpSource::Configured:
        return QStringLiteral("TAVRIX_YTDLP");
    case YtdlpSource::Updated:
        return QStringLiteral("updated by Tavrix");
    case YtdlpSource::Path:
        return QStringLiteral("PATH");
    case YtdlpSource::None:
        break;
    }
    return QStringLiteral("none");
}

YtdlpCommand YtdlpExtractCommand(const QString &url, const QStringList &userArguments) {
    YtdlpCommand command;
    command.args = {QStringLiteral("--ignore-config"), QStringLiteral("--dump-single-json"),
                    QStringLiteral("--flat-playlist"), QStringLiteral("--no-playlist"),
                    QStringLiteral("--no-warnings")};
    command.args += userArguments;
    if (!HasUserInfo(url)) {
        command.args << QStringLiteral("--") << url;
        return command;
    }
    // A batch file holds one address a line: a line break must not make two.
    command.args << QStringLiteral("--batch-file") << QStringLiteral("/dev/stdin");
    // The encoded breaks keep "a\nb" one address, "a%0Ab", and the added newline ends the line.
    command.input = QString(url)
                        .replace(QLatin1Char('\r'), QLatin1String("%0D"))
                        .replace(QLatin1Char('\n'), QLatin1String("%0A"))
                        .toUtf8() +
                    '\n';
    return command;
}

// Arguments are joined without quoting, so the text cannot be split back reliably. An address
// passed through the command's input does not appear in it.
QString YtdlpCommandText(const QString &program, const QStringList &args) {
    QString text = program;
    for (const QString &arg : args)
        text += QLatin1Char(' ') + arg;
    return text;
}

bool TakeYtdlpVersionTurn(const QString &program) {
    // No lock guards this set, so calls must not overlap between threads.
    static QSet<QString> asked;
    if (asked.contains(program))
        return false;
    asked.insert(program);
    return true;
}
