#pragma once

#include "pageanalysis/ytdlpresult.h"
#include "pageanalysis/ytdlpversion.h"
#include "pipelines/releasefetch.h"
#include "pipelines/ytdlprelease.h"
#include "pipelines/ytdlpstore.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// How an update ended.
struct YtdlpUpdateResult {
    enum class Outcome {
        Installed, // the release is in place and in use
        Current,   // the one in use is the release (or newer); nothing changed
        Refused,   // something failed; nothing changed
    };
    Outcome outcome = Outcome::Refused;
    QString version; // the release's, when known
    QString program; // Installed: where it is
    QString cause;   // Refused: why, in words; else what happened
};

// Brings yt-dlp's latest release, verified, into the update folder:
// the release answer, then the zip program, SHA2-256SUMS and its signature;
// the signature checked by gpgv against the trusted key alone, then the
// program's SHA-256 against its line in the sums. Only then is the program
// made executable, tried once (its --version must name the release) and
// moved into place by a rename in the same folder. Whatever fails leaves the
// yt-dlp in use as it was; the files of an update under way carry a
// temporary name that the next update removes when one was killed. One
// update at a time (a lock file in the folder). Exactly one finished() per
// start(), never from inside start().
class YtdlpRun;

class YtdlpUpdate : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxProgramBytes = 64LL * 1024 * 1024;

    struct Limits {
        int silenceMs = 30000;    // nothing arrives for this long: refused
        int smallTotalMs = 60000; // the release answer, the sums, the signature
        int programTotalMs = 600000;
    };

    explicit YtdlpUpdate(QObject *parent = nullptr);
    ~YtdlpUpdate() override;

    void setLimits(const Limits &limits) { limits_ = limits; }
    // Asked before the verified program replaces the one in place; while it
    // says no (a download runs), the update waits and asks again.
    void setMayReplace(std::function<bool()> mayReplace) { mayReplace_ = std::move(mayReplace); }
    void start();

signals:
    void logLine(const QString &line);
    void finished(const YtdlpUpdateResult &result);

private:
    enum class Step { Release, Sums, Signature, Program };
    void fetch(Step step, const QUrl &url, qint64 maxBytes, int totalMs);
    void onFetched(Step step, const QByteArray &body, const QString &cause);
    void onRelease(const QByteArray &json);
    void install();
    void onTried(const YtdlpRunEnd &end);
    void putInPlace();
    void refuse(const QString &cause);
    void end(YtdlpUpdateResult result);

    Limits limits_;
    std::function<bool()> mayReplace_;
    bool waiting_ = false;
    std::unique_ptr<IncomingFile> incoming_;
    std::unique_ptr<YtdlpRun> tryRun_; // goes before the file it runs
    QByteArray tried_;                 // what it printed
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<ReleaseFetch> fetch_;
    YtdlpRelease release_;
    YtdlpVersion releaseVersion_;
    QByteArray sums_;
    QByteArray signature_;
    QByteArray program_;
    bool ended_ = false;
};
