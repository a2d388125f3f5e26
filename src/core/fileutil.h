#pragma once

#include "core/quality.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

// Makes path a new empty file of ours (mode 0600): what stands there is
// removed first (a file or a link is unlinked, never followed; an empty
// folder is removed), then the file is created with O_CREAT | O_EXCL |
// O_NOFOLLOW, so nothing is ever opened through a link. 0 on success, else
// the errno of the step that failed.
int CreateFreshFile(const QString &path);

// A temporary file of ours, created afresh (CreateFreshFile) and empty when
// the call returns: preferred itself when what stood there could be removed
// (never a name this process handed out whose file still stands: another
// job's), else folder + stem + N + ext for the first N that could. Whoever writes it
// (the transfer, ffmpeg, lame) thus writes a regular file we made, never a
// link planted in its place. Only for names in our own temporary folder: a
// user's file is never handed to it. Throws JobError, naming the cause, when
// no such file can be made.
QString NewTemp(const QString &preferred, const QString &folder, const QString &stem,
                const QString &ext);
// The job that was handed path by NewTemp has ended with it: the name may be
// handed out again, whatever stands there.
void ReleaseTemp(const QString &path);
// NewTemp of folder + stem + ext, numbered folder + stem + N + ext when taken.
// Throws JobError for a stem or ext that would leave the folder ("/").
QString NewTempIn(const QString &folder, const QString &stem, const QString &ext);

// The private per-user temporary folder, with its trailing "/": "tavrix-<uid>"
// in $TMPDIR (or /tmp), created 0700. A folder of that name that is ours but
// was not kept at mode 0700 is made private again and emptied of everything
// that is not a regular file of ours; when it is a link, belongs to another
// user or cannot be emptied, a fresh private folder "tavrix-<uid>-XXXXXX" is
// made instead (and used for the rest of the process). Throws JobError, with
// the cause, when no private folder can be had.
QString PrivateTempFolder();

// Removes what a job that was killed left in the temporary folder tempFolder: the
// files tin*, vou*, aou*, aoun* (with any number and extension) and every
// "*.part" file. For the job that has just taken the job lock, before it makes
// its own files. Returns how many entries were removed.
int RemoveLeftovers(const QString &tempFolder);

// The per-user settings folder ($XDG_CONFIG_HOME/Tavrix/), with its trailing "/".
QString SettingsFolder();

// The default download folder, without a trailing "/".
QString DefaultDownloadFolder();

// A helper program beside our executable when present there, else from PATH;
// empty when neither has it.
QString FindProgram(const QString &name);

// A title as a file name that shows what it is and travels to FAT, exFAT and
// Windows shares: control characters (C0, DEL, C1), line and paragraph
// separators, invisible format characters (the bidirectional controls that
// make "photo\u202Egpj.exe" show as "photoexe.jpg", zero-width spaces, soft
// hyphens, byte order marks, ...) and "/" removed, \ : * ? " < > | replaced by
// "_", then leading and trailing blanks and dots removed, so no title makes a
// hidden file or a name another file system changes. Format characters that
// are text stay: ZWNJ and ZWJ between two shown characters (Persian and Indic
// spelling, emoji sequences), the tags of an emoji flag, and the signs that
// show (Arabic number signs, hieroglyph controls). The title itself, in tags
// and on screen, keeps them all. May be empty.
QString FileNameTitle(const QString &title);

// The first free target name: folder + "/" + title + "." + ext, then
// title(1).ext, title(2).ext, ... The title is taken through FileNameTitle; a
// title too long for the file system is shortened at a character boundary,
// leaving room for the counter and the extension. An empty ext gives names
// without a dot.
QString FreeTargetName(const QString &folder, const QString &title, const QString &ext);

// The Download command's target: folderText (one trailing "/" removed) + "/" +
// the title (FileNameTitle) + "." + the quality's extension ("MP4", "WebM").
// The name is not numbered here: the free-name rule (title(1).ext, ...) is
// applied when the job's result is placed, to the name it finally has
// (MoveToFreeName), so an audio job is not numbered after the videos of the
// same title. Throws JobError for a quality without a container, a title that
// leaves no file name, and a folder that does not exist or cannot be written
// (found here, before any transfer starts).
QString DownloadTarget(const QString &folderText, const QString &title, const Quality &quality);

// Throws JobError, naming the cause in plain words, unless folder is a
// folder we can create files in.
void CheckTargetFolder(const QString &folder);

// Moves a finished file into the user's folder under the first free name
// derived from target (see FreeTargetName), never replacing an existing file
// and never showing a partial file under the final name. Falls back to copy
// and delete across file systems. The result gets the mode of any new file
// (0666 less the umask). When target's folder cannot take it (removed,
// read-only, full), the file is kept in the default download folder, else the
// home folder, else beside from, and *error says why and where. Returns the
// final path, exactly the name the file has (*error empty unless the file
// went elsewhere), or an empty string with *error set (the cause in plain
// words, from errno).
QString MoveToFreeName(const QString &from, const QString &target, QString *error);

// The file name without its extension: the text from the last "." after the
// last "\", "/" or ":" on.
QString WithoutExtension(const QString &path);

// Replaces path with bytes so that a crash leaves the old file or the new one
// whole: a temporary file beside it (mode 0600), fsync, rename, and the folder
// synced. False with *cause (the system's words) when it cannot; nothing is
// left behind then. Safe from any thread.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *cause);

// A file descriptor that is closed when it goes; -1 for none.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor &&other) noexcept;
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// The names in the folder open as fd, "." and ".." left out; false when it
// cannot be read.
bool FolderNames(int fd, std::vector<std::string> &names);

// A file Tavrix saved, as read back: opened only when it is a regular file,
// never through a link and never waited on (a FIFO, device, folder or link
// under its name is refused at once, not opened), and refused when it holds
// more than maxBytes.
struct SavedFile {
    enum class Outcome { Read, Missing, Refused, Unreadable };
    Outcome outcome = Outcome::Missing;
    QByteArray bytes;
    // Refused: what stands there instead ("it is a symbolic link", ...);
    // Unreadable: the system's words.
    QString problem;
};
// name inside the folder open as folder (AT_FDCWD: name is a path).
SavedFile ReadSavedFile(int folder, const QString &name, qint64 maxBytes);

// Renames the entry name of the folder open as folder (AT_FDCWD: name is a
// path) to name + "." + tag + "-<date and time>", never replacing what
// stands there and never following a link: a link is renamed itself. The new
// name, or empty with errno set.
QString SetAside(int folder, const QString &name, const QString &tag);

// The system's words for an errno value ("No space left on device").
QString ErrnoText(int err);
