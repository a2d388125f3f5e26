#pragma once

#include "core/audiooptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

// An album in loudness mode, encoded again from its tracks' downloads once
// all have arrived: one gain for all, so that the tracks keep the balance
// they had, chosen so that the loudest meets the target and no track's
// true peak passes the ceiling.
struct BalanceWork {
    QStringList files;   // the delivered tracks, each normalised on its own
    QStringList sources; // the download each was made from, kept until now
    int row = -1;        // of the audio format list
    AudioOptions options;
    QString ffmpeg;
    QString lame;
    // The private temporary folder (PrivateTempFolder, read on the GUI
    // thread): the decoded sound and the new encodes, under the names the
    // next job clears when a killed one left them.
    QString tempFolder;
};

struct BalanceOutcome {
    std::optional<double> gainDb; // the album's gain; none when nothing could be measured
    QList<bool> replaced;         // per file: encoded again with it and put in its place
    QStringList log;
    bool cancelled = false;
};

// The one gain: target less the loudest track's loudness, lowered so that
// the highest true peak stays at the ceiling. Loudness and peaks in LUFS and
// dBTP, per track; tracks without a value (silent) count for nothing.
std::optional<double> AlbumLoudnessGain(const QList<std::optional<double>> &loudness,
                                        const QList<std::optional<double>> &truePeaks,
                                        double target, double ceiling);

// Decodes each source as its row does (float, the row's channels and
// rate), measures it, then encodes each with the album's gain into a
// private temporary file that replaces the delivered one (its tags and
// cover copied over). A track that fails keeps its own gain, said in the log.
// Blocks: for a worker thread.
BalanceOutcome BalanceAlbum(const BalanceWork &work, const std::atomic_bool &cancelled);
