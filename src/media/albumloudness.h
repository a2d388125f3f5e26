#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

// What one file of an album measured: integrated loudness (nothing when it
// is silent), the sample peak (1.0 full scale) and why it could not be read.
struct TrackLoudness {
    std::optional<double> integrated;
    double peak = 0;
    QString error;
};

// An album measured as ReplayGain 2.0 measures one: each file decoded and
// metered (libebur128), the album's loudness over the gated blocks of all
// of them together (not an average of the tracks), its peak the highest
// sample of any. A file that cannot be read counts for nothing.
struct AlbumLoudness {
    QList<TrackLoudness> tracks; // in the order of the files
    std::optional<double> integrated;
    double peak = 0;
    bool cancelled = false;
};

// Decodes every file (libsndfile, else ffmpeg for AAC, ALAC and Opus) one
// after the other; cancelled is looked at between blocks. Blocks: for a
// worker thread.
AlbumLoudness MeasureAlbum(const QStringList &files, const QString &ffmpeg,
                           const std::atomic_bool &cancelled);
