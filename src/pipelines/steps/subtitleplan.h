#pragma once

#include "core/downloadkind.h"
#include "core/extraschoice.h"
#include "pageanalysis/videoextras.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct SponsorFinding;

// One subtitle file a download fetches: its language, its format (a kind
// ffmpeg reads: WebVTT, SRT, ASS) and address, and whether it is an
// automatic caption.
struct SubtitleSource {
    QString language;
    QByteArray ext;
    QString url;
    bool automatic = false;
};

// The files for the chosen languages, in the order asked (all: the page's
// order): of each language the first file in a format ffmpeg reads, from
// the subtitles, else (with automatic captions chosen) the captions. What
// cannot be had is said in *notes.
QList<SubtitleSource> PlanSubtitles(const VideoExtras &extras, const ExtrasChoice &choice,
                                    QStringList *notes);

// How subtitles go with a result.
enum class SubtitleForm {
    MovText, // embedded in MP4/M4V as mov_text
    Srt,     // embedded in Matroska as SRT (a WebVTT source stays WebVTT)
    WebVtt,  // embedded in WebM, which holds WebVTT only
    Beside,  // written beside the result as Title.LANG.srt
};

// For a result of that kind and extension (".mp4", ".MKV", ...).
SubtitleForm SubtitleFormFor(DownloadKind kind, const QString &ext, bool beside);

// A language's ISO 639-2 code for a container's language tag ("en" ->
// "eng", "de" -> "ger"; a code of three letters as it is); empty when unknown.
QString ContainerLanguage(const QString &code);

// An SRT file's cues for a result that holds only the section and, where
// the finding cuts them, not the sponsor segments: moved as the result's
// chapters are (ResultChapters), cues wholly outside what is kept left out,
// numbered again.
QByteArray RetimedSrt(const QByteArray &srt, const std::optional<Section> &section,
                      const SponsorFinding *finding);
