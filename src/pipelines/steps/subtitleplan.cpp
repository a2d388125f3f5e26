#include "pipelines/steps/subtitleplan.h"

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
