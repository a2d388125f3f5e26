#pragma once

#include "core/chapter.h"
#include "core/downloadkind.h"
#include "core/extraschoice.h"
#include "pipelines/steps/jobstep.h"
#include "pipelines/steps/stepffmpeg.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class CancelToken;
class JobTemporaries;
class Reporter;
struct SponsorFinding;
struct YtdlpPick;

// What the split does: the page's chapters (yt-dlp's), else those of the
// downloaded file; the kind of result, which says how a piece is cut.
struct ChapterSplitTask {
    ChapterList fromPage;
    QString download;
    DownloadKind kind = DownloadKind::Video;
    bool converted = false; // the result is the converter's, not the download
    // A converting video row's options: each piece is encoded again with
    // them, cut exactly. Empty: a video is cut at its key frames.
    QString encodeOptions;
    std::optional<Section> section; // the part kept: chapters outside go, those inside move
    std::shared_ptr<const SponsorFinding> sponsor; // segments marked or cut; null: none
    bool sectionInDownload = false; // yt-dlp cut the section: the file's chapters are moved
};

// "NN - Chapter title.ext" for piece number (from 1) of total: two digits,
// three from 100 pieces on; the title made safe as a file name, "Chapter NN"
// when it has none.
QString PieceName(int number, int total, const QString &title, const QString &ext);

// The ffmpeg arguments that cut one chapter out of source into piece:
// sound exact to the sample, encoded again in the piece's format (lossless
// formats stay lossless); video with encodeOptions (a converting row's)
// exact to the frame, encoded again with them, else at the key frames with
// nothing encoded again. The last piece runs to the end of the file, so
// that the pieces hold all of it whatever the last chapter's end says.
QStringList PieceArguments(DownloadKind kind, const QString &source, const Chapter &chapter,
                           bool last, const QString &ext, const QString &piece,
                           const QString &encodeOptions);

// Places the result as one file per chapter, in place of the place step: a
// folder named after the title (a free name) in the user's folder, and in it
// "NN - Chapter title.ext", each tagged with the title as album, its chapter
// as title, its track number and the total, and the result's artist. A
// result without chapters is placed whole, as the place step would; a piece
// that cannot be cut fails the job, with the pieces made so far and the
// whole result kept in the folder.
class ChapterSplitStep : public JobStep {
    Q_OBJECT
public:
    ChapterSplitStep(Reporter &reporter, CancelToken &token, JobTemporaries &temporaries,
                     QString ffmpeg, ChapterSplitTask task, QObject *parent);

    void stop() override;

protected:
    void start(const StepInput &input) override;

private:
    void split(const ChapterList &chapters, bool fromDownload);
    void cutNext();
    void placeWhole();

    Reporter &reporter_;
    JobTemporaries &temporaries_;
    StepFfmpeg ffmpeg_;
    const ChapterSplitTask task_;
    StepInput input_;
    ChapterList chapters_;
    int next_ = 0;
    QString folder_; // the pieces' folder in the user's folder
    QString artist_; // of the result, for every piece
};

ChapterSplitStep *MakeChapterSplitStep(
    Reporter &reporter, CancelToken &token, JobTemporaries &temporaries, const QString &ffmpeg,
    const std::optional<YtdlpPick> &pick, const QString &download, DownloadKind kind,
    bool converted, const QString &encodeOptions, const std::optional<Section> &section,
    bool sectionInDownload, std::shared_ptr<const SponsorFinding> sponsor, QObject *parent);
