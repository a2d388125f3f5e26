#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The folder of the updated yt-dlp ($XDG_DATA_HOME/Tavrix/yt-dlp, 0700):
// the program, what its last update did, and nothing else for long.

struct YtdlpUpdateRecord {
    QString version;     // of the installed program; empty: none installed
    QString from;        // the address it was fetched from
    QDateTime installed; // when
    QDateTime lastCheck; // the last look at the releases, whatever came of it
    QString lastOutcome; // what that look did, in words
};

// Files of an update under way start with this; a killed one leaves them.
inline constexpr char kYtdlpIncomingPrefix[] = ".incoming-";

// "status.json" in the folder; a missing or damaged file reads as empty.
YtdlpUpdateRecord ReadYtdlpUpdateRecord();
bool WriteYtdlpUpdateRecord(const YtdlpUpdateRecord &record, QString *cause);

// Makes the folder when it is missing, mode 0700. False with *cause when it
// cannot, or when it is a link or not the user's own.
bool PrepareYtdlpFolder(QString *cause);

// Removes what an update that was killed left in the folder; for one that
// holds the folder's update lock. Returns how many files went.
int RemoveYtdlpLeftovers();

// The lock file one update at a time holds.
QString YtdlpUpdateLockPath();

// RemoveYtdlpLeftovers unless an update runs now: for a front end's start.
void TidyYtdlpFolder();

// The new program under a temporary name of its own in the folder, made
// exclusively and never through a link; removed when it goes unless kept.
class IncomingFile {
public:
    explicit IncomingFile(const QString &folder);
    ~IncomingFile();
    IncomingFile(const IncomingFile &) = delete;
    IncomingFile &operator=(const IncomingFile &) = delete;

    // The bytes, synced, and the mode that lets the owner alone run it.
    bool write(const QByteArray &bytes);
    QString fileName() const { return path_; }
    QString error() const { return error_; }
    void keep() { kept_ = true; }

private:
    bool fail();

    QString path_;
    QString error_;
    bool kept_ = false;
};
