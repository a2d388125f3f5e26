/*
 * Runs one command from its settings to its exit code. The constructor reads the settings files
 * with the command line laid over them; start() then has the event loop call run(), which picks
 * the command. A step returns either its exit code or ExitLater, when a later signal carries the
 * command on. Both run through guarded(), which turns exceptions into exit codes, and end in
 * settle(), which hands the code to the caller once. The endings here print their JSON from
 * report(), built from whatever the job has learned so far.
 */
#include "cli/clijob.h"
#include "cli/cliqueue.h"

#include "cli/clioutput.h"
#include "cli/exitcodes.h"
#include "cli/extrasjson.h"
#include "core/audiooptions.h"
#include "core/errors.h"
#include "core/fileutil.h"
#include "core/proxysettings.h"
#include "core/queuesettings.h"
#include "core/removallist.h"
#include "core/settings.h"
#include "core/transfersettings.h"
#include "history/downloadhistory.h"
#include "pageanalysis/networkcontext.h"
#include "pageanalysis/proxyroute.h"
#include "pageanalysis/ratelimiter.h"
#include "pipelines/ytdlppick.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimer>

#include <cstdlib>

// options is kept by reference, so it must outlive the job. CliJob is no QObject; watch_ stands in
// as the context of its connections, which end when watch_ is destroyed.
CliJob::CliJob(const CliOptions &options)
    : options_(options), view_(stderr, IsTerminal(stderr)), reporter_(view_) {
    QObject::connect(&watch_, &InterruptWatch::interrupted, &watch_, [this] { cancel(); });
    QObject::connect(&pageCheck_, &PageCheck::finished, &watch_,
                     [this](const CheckResult &result) { checkEnded(result); });

    pageCheck_.reporter = &reporter_;
    pageCheck_.EntryIndex = options_.entry;
    // Before the two setters below: they hand the page check what loadSettings() fills in.
    loadSettings();
    pageCheck_.setYtdlpOptions(ytdlpOptions_);
    pageCheck_.setRemovalList(removalList_);
}

void CliJob::loadSettings() {
    // Refused lines are said whether or not the command line sets cookies:
    // the user should learn that a line of theirs does nothing.
    QStringList warnings;
    ytdlpOptions_ = ReadYtdlpConfig(SettingsFolder() + YtdlpConfigName(), &warnings);
    for (const QString &w : warnings)
        view_.message(QStringLiteral("tavrix-cli: ") + w);
    // The command line's cookie options go over ytdlp.cfg's.
    if (!options_.cookies.isEmpty())
        ytdlpOptions_.cookiesFile = options_.cookies;
    if (!options_.browser.isEmpty())
        ytdlpOptions_.browser = options_.browser;

    QString warning;
    const TransferSettings fileSettings =
        ReadTransferSettings(SettingsFolder() + TransferSettingsName(), &warning);
    transferOptions_.connections = fileSettings.connections;
    // The limit per host comes from the file alone; the command line overrides only the
    // connections of a download.
    NetworkContext::current().hostBudget().setPerHost(fileSettings.connectionsPerHost);
    if (!warning.isEmpty())
        view_.message(QStringLiteral("tavrix-cli: ") + warning);
    // 0 or less means that the option was not given, and the file's number stays.
    if (options_.connections > 0)
        transferOptions_.connections = options_.connections;
    // Read with nullptr because the first reading has already said its warning. Resume counts as
    // queued even with no address on the command line, since it runs the saved queue.
    applyLimit(ReadTransferSettings(SettingsFolder() + TransferSettingsName(), nullptr).limitRate,
               QueueMode(options_) || options_.command == CliCommand::Resume);
    applyProxy();
    openHistory();

    try {
        removalList_ = ReadRemovalList(
            {QCoreApplication::applicationDirPath() + QLatin1Char('/'), SettingsFolder()});
    } catch (const std::exception &error) {
        // As at the window's start: reported, and the check goes on without the list.
        view_.message(QStringLiteral("tavrix-cli: ") + QString::fromUtf8(error.what()));
    }
}

void CliJob::applyLimit(qint64 fileRate, bool queued) {
    // One limit over the whole process; the command line's goes over the file's.
    RateLimiter &limiter = NetworkContext::current().rateLimiter();
    // A negative rate means that none was given; 0 counts as given and goes over the file's. With
    // three jobs and a limit of 900000 bytes a second, each yt-dlp is worth 300000.
    limiter.setBytesPerSecond(options_.limitRate >= 0 ? options_.limitRate : fileRate);
    // yt-dlp paces itself: each download that may run at once is worth an equal share.
    limiter.setShares(!queued             ? 1
                      : options_.jobs > 0 ? options_.jobs
                                          : QueueSettings::kDefaultParallel);
}

void CliJob::applyProxy() {
    QString warning;
    ProxySettings setting = ReadProxySettings(SettingsFolder() + ProxySettingsName(), &warning);
    if (!warning.isEmpty())
        view_.message(QStringLiteral("tavrix-cli: ") + warning);
    // "none" switches the proxy off, even one that the file names; other text is taken as the
    // proxy's address. The address is emptied for "none", so that the file's does not linger in
    // the setting.
    if (options_.proxy) {
        setting.mode = *options_.proxy == QLatin1String("none") ? ProxySettings::Mode::None
                                                                : ProxySettings::Mode::Given;
        setting.url = setting.mode == ProxySettings::Mode::Given ? *options_.proxy : QString();
    }
    if (!options_.proxyCa.isEmpty())
        setting.caFile = options_.proxyCa;
    QString cause;
    const std::optional<QNetworkProxy> proxy = ProxyOfSetting(setting, &cause);
    // The constructor has no exit code to return, so the problem is kept for run() to report. The
    // return leaves the network context without a proxy, which is why run() must refuse before
    // anything is fetched.
    if (!cause.isEmpty()) {
        // Never straight past a proxy the user asked for: nothing goes out.
        proxyProblem_ = ProxySettingsName() + QStringLiteral(": ") + cause;
        return;
    }
    NetworkContext::current().setProxyAuthorities(setting.caFile);
    NetworkContext::current().setProxy(proxy);
}

// Other commands leave history_ empty. A history that cannot be opened does not stop a download:
// it only goes unrecorded, and the choice of what to skip is still read.
void CliJob::openHistory() {
    if (options_.command != CliCommand::Download && options_.command != CliCommand::Resume)
        return;
    QString cause;
    history_.history = DownloadHistory::open(DownloadHistory::defaultPath(), &cause);
    if (!history_.history)
        view_.message(QCoreApplication::translate(
                          "CliJob", "tavrix-cli: warning: %1; downloads are not recorded")
                          .arg(cause));
    else if (!history_.history->notice().isEmpty())
        view_.message(QStringLiteral("tavrix-cli: ") + history_.history->notice());
    // --skip-downloaded over queue.cfg's skip-downloaded.
    history_.skip = options_.skipDownloaded
                        ? SkipDownloaded::Always
                        : ReadQueueSettings(SettingsFolder() + QueueSettingsName(), nullptr).skip;
}

// Defined here and not in the header, where CliQueue is only declared: unique_ptr needs the whole
// type to delete it.
CliJob::~CliJob() = default;

void CliJob::start(std::function<void(int)> done) {
    done_ = std::move(done);
    // From the event loop, so that even a command that ends at once ends after start().
    QTimer::singleShot(0, &watch_, [this] { settle(guarded([this] { return run(); })); });
}

// done_ is emptied before it is called, so a second ending, or one reached from inside the
// callback, finds nothing to call.
void CliJob::settle(int code) {
    if (code == ExitLater || !done_)
        return;
    std::exchange(done_, nullptr)(code);
}

// A proxy problem stops every command except Queue, which only lists or clears what is saved. The
// default branch is a download, through the queue when QueueMode() says so.
int CliJob::run() {
    if (!proxyProblem_.isEmpty() && options_.command != CliCommand::Queue)
        return failed(QString(), proxyProblem_);
    switch (options_.command) {
    case CliCommand::Check:
        return check();
    case CliCommand::Resume:
        return resume();
    case CliCommand::Queue:
        return options_.clearQueue ? clearQueue() : CliQueue::list(options_);
    default:
        return QueueMode(options_) ? queueDownload() : download();
    }
}

// CancelAbort always ends as an interrupt. Another exception does so only if a signal has arrived;
// otherwise its text becomes the cause of a failure.
int CliJob::guarded(const std::function<int()> &step) {
    try {
        return step();
    } catch (const CancelAbort &) {
        return interruptedExit();
    } catch (const std::exception &error) {
        // The window's application-wide handler.
        if (interrupted())
            return interruptedExit();
        return failed(
            QStringLiteral("STATUS: ERROR DOWNLOADING. Press CANCEL and CHECK URL Again."),
            QString::fromUtf8(error.what()));
    }
}

// Outside a check this does nothing: CliQueue listens to the same watch and pauses or cancels its
// own items.
void CliJob::cancel() {
    if (checking_) {
        // A check owns no file, no child process and no lock, so there is
        // nothing to tidy: end now.
        pageCheck_.cancel(); // a running yt-dlp and its children end first
        // _Exit runs no destructors and flushes no stdio buffers. The JSON report still gets out,
        // because interruptedExit() runs first and PrintJson() flushes.
        std::_Exit(interruptedExit());
    }
}

QString CliJob::settingsFolder() {
    QString warning;
    const QString folder =
        ReadWindowSettings(SettingsFolder() + WindowSettingsName(), &warning).folder;
    if (!warning.isEmpty())
        view_.message(
            QCoreApplication::translate("CliJob", "tavrix-cli: warning: %1").arg(warning));
    return folder.isEmpty() ? DefaultDownloadFolder() : folder;
}

// The file's options are the base that the mode is parsed onto. When parsing yields no value,
// value_or() keeps them as they were read.
AudioOptions CliJob::audioOptions() {
    QString warning;
    AudioOptions options = ReadAudioSettings(SettingsFolder() + AudioSettingsName(), &warning);
    if (!warning.isEmpty())
        view_.message(
            QCoreApplication::translate("CliJob", "tavrix-cli: warning: %1").arg(warning));
    // The bare flag is peak whatever the file says; the mode was checked when parsed.
    options = ParseNormalizeMode(options_.normalizeMode, options).value_or(options);
    if (options_.noTags)
        options.tags = false;
    return options;
}

// statusText may be empty, as for a proxy problem. The cause goes to standard error even with JSON
// asked for; the object on standard output repeats it as "error".
int CliJob::failed(const QString &statusText, const QString &cause) {
    view_.conclude(statusText);
    if (!cause.isEmpty())
        PrintLine(stderr, QStringLiteral("tavrix-cli: ") + cause);
    if (options_.json) {
        QJsonObject object = report(QStringLiteral("failed"));
        object.insert(QStringLiteral("statusText"), statusText);
        if (!cause.isEmpty())
            object.insert(QStringLiteral("error"), cause);
        PrintJson(object);
    }
    return ExitFailed;
}

// The exit code tells which signal ended the run: SIGTERM, 15, gives ExitSignalBase + 15. Without
// a recorded signal it counts as 2, SIGINT, while the JSON shows the plain 0.
int CliJob::interruptedExit() {
    const int signalNumber = watch_.signalNumber();
    view_.conclude(QStringLiteral("STATUS: Download Cancelled..."));
    if (options_.json) {
        QJsonObject object = report(QStringLiteral("interrupted"));
        object.insert(QStringLiteral("signal"), signalNumber);
        PrintJson(object);
    }
    return ExitSignalBase + (signalNumber ? signalNumber : 2);
}

// May be called at any stage, also after a failed check: what is not known yet shows as an empty
// title or list.
QJsonObject CliJob::report(const QString &status) const {
    const std::optional<YtdlpFound> &found = pageCheck_.ytdlpFound();
    QJsonObject object{{QStringLiteral("status"), status},
                       {QStringLiteral("source"), pageCheck_.source()},
                       {QStringLiteral("title"), title_},
                       {QStringLiteral("qualities"), QualitiesJson(qualities_)}};
    // A page of several videos: all of them, and which one the qualities are of.
    if (found && !found->entries.isEmpty()) {
        QJsonArray videos;
        for (qsizetype i = 0; i < found->entries.size(); ++i)
            videos.append(QJsonObject{{QStringLiteral("index"), int(i)},
                                      {QStringLiteral("title"), found->entries.at(i).title},
                                      {QStringLiteral("url"), found->entries.at(i).url}});
        object.insert(QStringLiteral("videos"), videos);
        object.insert(QStringLiteral("entry"), found->entry);
    }
    // A classic watch page carries none of them.
    AddExtrasJson(found ? found->extras : VideoExtras{}, object);
    // "quality" and "result" are there for every download, null while no quality is chosen (-1) or
    // no file is made, so a script can rely on the keys. "format" appears only when there is a
    // yt-dlp pick.
    if (options_.command == CliCommand::Download) {
        object.insert(QStringLiteral("quality"),
                      quality_ >= 0 ? QJsonValue(quality_) : QJsonValue());
        if (const std::optional<YtdlpPick> pick = PickYtdlp(found, quality_, options_.kind))
            object.insert(QStringLiteral("format"), QString::fromUtf8(pick->quality.formatSpec()));
        object.insert(QStringLiteral("result"),
                      result_.isEmpty() ? QJsonValue() : QJsonValue(result_));
    }
    return object;
}
