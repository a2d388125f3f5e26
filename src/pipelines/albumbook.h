#pragma once

#include "core/audiooptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// One video of a list downloaded as audio, as its album keeps it.
struct AlbumTrackRecord {
    qint64 item = 0;    // its queue item
    bool ended = false; // done, failed or skipped
    QString path;       // the delivered file; empty when none arrived
    // The delivered file's identity (device and inode): a file that stands
    // there since (the user replaced it) is left alone.
    quint64 device = 0;
    quint64 inode = 0;
};

// The videos of one list queued as audio, in the page's order: the album
// they make, saved beside the queue so that a run killed and resumed still
// completes it.
struct AlbumRecord {
    qint64 id = 0;     // the first track's item
    QString title;     // the page's title
    QString artist;    // the page's uploader or channel; empty: the tracks' own when they agree
    QStringList cover; // the page's pictures, best first; none: each track keeps its own
    bool tags = true;
    bool replayGain = false; // album gain and peak once the last has ended
    // Loudness mode: one gain for all, the tracks encoded again from their
    // downloads (kept beside the record) with the row and options below.
    bool loudness = false;
    int row = -1;
    double targetLufs = AudioOptions::kDefaultTarget;
    double ceilingDbtp = AudioOptions::kDefaultCeiling;
    // Completed over what arrived; kept while a track may still be tried
    // again (it is then completed once more).
    bool completed = false;
    QList<AlbumTrackRecord> tracks;
};

// The albums of one queue (named queue: the state file's name without its
// extension) saved in folder, which the queues of the state folder share:
// one JSON file each, "<queue>-album-<id>.json", written atomically; the
// folder is made private when the first is saved. A file that is not an
// album, a link or anything but a small regular file is left out.
class AlbumBook {
public:
    AlbumBook(QString folder, QString queue);

    void load();
    // Saved at once; false when it could not be.
    bool put(const AlbumRecord &album);
    void remove(qint64 id);
    // Where a track's download is kept until its album is completed.
    QString keptDownload(qint64 album, qint64 item) const;
    // The album an item is a track of.
    AlbumRecord *albumOf(qint64 item);
    std::map<qint64, AlbumRecord> &albums() { return albums_; }

private:
    QString path(qint64 id) const;

    const QString folder_;
    const QString queue_;
    std::map<qint64, AlbumRecord> albums_;
};
