#include "pipelines/steps/subtitleplan.h"

#include "pipelines/steps/sponsorplan.h"

#include <QRegularExpression>

#include <cmath>

#include <QHash>

namespace {

// The formats ffmpeg reads as subtitles, best first.
const QList<QByteArray> kReadable = {"vtt", "srt", "ass", "ssa"};

const SubtitleLanguage *find(const QList<SubtitleLanguage> &languages, const QString &code) {
    for (const SubtitleLanguage &language : languages)
        if (language.code.compare(code, Qt::CaseInsensitive) == 0)
            return &language;
    return nullptr;
}

const SubtitleFile *readableFile(const SubtitleLanguage &language) {
    for (const QByteArray &ext : kReadable)
        for (const SubtitleFile &file : language.files)
            if (file.ext == ext)
                return &file;
    return nullptr;
}

} // namespace

QList<SubtitleSource> PlanSubtitles(const VideoExtras &extras, const ExtrasChoice &choice,
                                    QStringList *notes) {
    QStringList codes = choice.subtitles;
    if (choice.allSubtitles()) {
        codes.clear();
        for (const SubtitleLanguage &language : extras.subtitles)
            codes << language.code;
        if (choice.automaticCaptions)
            for (const SubtitleLanguage &language : extras.captions)
                if (!find(extras.subtitles, language.code))
                    codes << language.code;
        if (codes.isEmpty())
            notes->append(QStringLiteral("Subtitles: the page offers none"));
    }
    QList<SubtitleSource> sources;
    for (const QString &code : std::as_const(codes)) {
        const SubtitleLanguage *language = find(extras.subtitles, code);
        bool automatic = false;
        if (!language && choice.automaticCaptions) {
            language = find(extras.captions, code);
            automatic = language != nullptr;
        }
        if (!language) {
            notes->append(QStringLiteral("Subtitles in ") + code +
                          QStringLiteral(" left out: the page offers none"));
            continue;
        }
        const SubtitleFile *file = readableFile(*language);
        if (!file) {
            notes->append(QStringLiteral("Subtitles in ") + code +
                          QStringLiteral(" left out: offered only as ") +
                          QString::fromLatin1(language->files.constFirst().ext));
            continue;
        }
        sources.append({language->code, file->ext, file->url, automatic});
    }
    return sources;
}

SubtitleForm SubtitleFormFor(DownloadKind kind, const QString &ext, bool beside) {
    if (beside || kind != DownloadKind::Video)
        return SubtitleForm::Beside;
    const QString suffix = ext.toLower();
    if (suffix == QLatin1String(".mp4") || suffix == QLatin1String(".m4v"))
        return SubtitleForm::MovText;
    if (suffix == QLatin1String(".mkv"))
        return SubtitleForm::Srt;
    if (suffix == QLatin1String(".webm"))
        return SubtitleForm::WebVtt;
    return SubtitleForm::Beside;
}

QString ContainerLanguage(const QString &code) {
    // The languages most subtitles come in; others are left untagged.
    static const QHash<QString, QString> kCodes = {
        {"ar", "ara"}, {"cs", "cze"}, {"da", "dan"}, {"de", "ger"}, {"el", "gre"}, {"en", "eng"},
        {"es", "spa"}, {"fa", "per"}, {"fi", "fin"}, {"fr", "fre"}, {"he", "heb"}, {"hi", "hin"},
        {"hu", "hun"}, {"id", "ind"}, {"it", "ita"}, {"ja", "jpn"}, {"ko", "kor"}, {"nl", "dut"},
        {"no", "nor"}, {"pl", "pol"}, {"pt", "por"}, {"ro", "rum"}, {"ru", "rus"}, {"sv", "swe"},
        {"th", "tha"}, {"tr", "tur"}, {"uk", "ukr"}, {"vi", "vie"}, {"zh", "chi"},
    };
    const QString base = code.section(QLatin1Char('-'), 0, 0).toLower();
    if (base.size() == 3)
        return base;
    return kCodes.value(base);
}

namespace {

QByteArray srtTime(double seconds) {
    const qint64 ms = std::llround(std::max(0.0, seconds) * 1000);
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", ms / 3600000, ms / 60000 % 60,
                             ms / 1000 % 60, ms % 1000)
        .toLatin1();
}

} // namespace

QByteArray RetimedSrt(const QByteArray &srt, const std::optional<Section> &section,
                      const SponsorFinding *finding) {
    static const QRegularExpression timing(
        QStringLiteral("^\\s*(\\d+):(\\d{2}):(\\d{2})[,.](\\d{3})\\s*-->\\s*"
                       "(\\d+):(\\d{2}):(\\d{2})[,.](\\d{3})"));
    QByteArray text = srt;
    text.replace("\r\n", "\n");
    ChapterList cues; // a cue's text as the chapter's title
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = timing.match(QString::fromUtf8(lines[i]));
        if (!m.hasMatch())
            continue;
        const auto at = [&m](int first) {
            return m.captured(first).toDouble() * 3600 + m.captured(first + 1).toDouble() * 60 +
                   m.captured(first + 2).toDouble() + m.captured(first + 3).toDouble() / 1000;
        };
        QByteArrayList said;
        while (i + 1 < lines.size() && !lines[i + 1].trimmed().isEmpty())
            said << lines[++i];
        if (at(5) > at(1))
            cues.append({at(1), at(5), QString::fromUtf8(said.join('\n'))});
    }
    const ChapterList kept = finding && finding->cuts() ? ResultChapters(cues, section, finding)
                                                        : ChaptersInSection(cues, section);
    QByteArray out;
    int number = 0;
    for (const Chapter &cue : kept)
        out += QByteArray::number(++number) + '\n' + srtTime(cue.start) + " --> " +
               srtTime(cue.end) + '\n' + cue.title.toUtf8() + "\n\n";
    return out;
}
