#pragma once

#include "core/chapter.h"
#include "core/extraschoice.h"
#include "pipelines/steps/jobstep.h"
#include "pipelines/steps/stepffmpeg.h"

#include <QString>

#include <memory>
#include <optional>

class CancelToken;
class JobTemporaries;
class Reporter;
struct SponsorFinding;
struct YtdlpPick;

// What the chapter step does: the page's chapters (yt-dlp's), and the
// downloaded file, whose own chapters count when the page names none.
struct ChapterTask {
    ChapterList fromPage;
    QString download;
    std::optional<Section> section; // the part kept: chapters outside go, those inside move
    // The sponsor segments, marked among the chapters or cut (the chapters
    // moved); read when the step starts. Null: none asked for.
    std::shared_ptr<const SponsorFinding> sponsor;
    bool videoChapters = true; // false: only the sponsor segments' chapters
    // The download holds only the section (yt-dlp cut it): its own chapters
    // are moved already.
    bool sectionInDownload = false;
};

// The chapters, embedded in every result that can hold them: MP4, M4A,
// M4V, MKV and WebM by ffmpeg from a metadata file (a remux, nothing encoded
// again), MP3 as ID3 CHAP/CTOC frames, FLAC, OGG and Opus as CHAPTERnn
// comments (media/chaptertags). The log names how many. A result that
// cannot hold them, or a write that fails, leaves the file as it is, said
// in the log.
class ChapterStep : public JobStep {
    Q_OBJECT
public:
    ChapterStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries, QString ffmpeg,
                ChapterTask task, QObject *parent);

    void stop() override;

protected:
    void start(const StepInput &input) override;

private:
    void embed(const ChapterList &chapters, bool fromDownload);
    void remux(const ChapterList &chapters, const QString &muxer);
    void keep();

    Reporter &reporter_;
    JobTemporaries &temporaries_;
    StepFfmpeg ffmpeg_;
    const ChapterTask task_;
    StepInput input_;
};

// The chapter step of a download: always, unless chapters are left out
// (then videoChapters is false, for the sponsor segments alone); the page's
// chapters from yt-dlp's JSON.
ChapterStep *MakeChapterStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries,
                             const QString &ffmpeg, const std::optional<YtdlpPick> &pick,
                             const QString &download, const std::optional<Section> &section,
                             bool sectionInDownload, std::shared_ptr<const SponsorFinding> sponsor,
                             bool videoChapters, QObject *parent);
