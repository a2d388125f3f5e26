/*
 * Supplies the fixed content of the page with subtitles and chapters: its HTML, the WebVTT texts
 * and the clip names and chapter titles. The HTML repeats the title, the clip names and the
 * subtitle addresses as literals, so a change in one of the functions must be made there too.
 */
#include "extrapages.h"

QString DemoSubtitlesPath() {
    return QStringLiteral("/subtitles");
}

QString DemoSubtitlesTitle() {
    return QStringLiteral("Tavrix Demo Subtitles and Chapters");
}

QByteArray DemoSubtitlesPage() {
    return R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<title>Tavrix Demo Subtitles and Chapters</title></head><body>
<h1>Tavrix demo page with subtitles and chapters</h1>
<p>A video element with subtitles in two languages and two sources whose
files hold chapters of their own. Tavrix reads it through yt-dlp.</p>
<video controls>
<source src="/media/chapters.mp4" type='video/mp4; codecs="avc1.42E01E, mp4a.40.2"' res="240" label="240p">
<source src="/media/chapters.mkv" type="video/x-matroska" res="240" label="240p MKV">
<track kind="subtitles" srclang="en" label="English" src="/media/subs/en.vtt">
<track kind="subtitles" srclang="de" label="Deutsch" src="/media/subs/de.vtt">
</video>
</body></html>
)";
}

QStringList DemoSubtitleLanguages() {
    return {QStringLiteral("en"), QStringLiteral("de")};
}

QString DemoSubtitlePath(const QString &language) {
    return QStringLiteral("/media/subs/") + language + QStringLiteral(".vtt");
}

QByteArray DemoSubtitleVtt(const QString &language) {
    // Any language other than "de" gets the English text. The three cues of two seconds cover the
    // six seconds of the clips.
    const bool german = language == QLatin1String("de");
    return QByteArray("WEBVTT\n\n00:00:00.000 --> 00:00:02.000\n") +
           (german ? "Ein Testbild\n" : "A test card\n") + "\n00:00:02.000 --> 00:00:04.000\n" +
           (german ? "und ein Ton\n" : "and a tone\n") + "\n00:00:04.000 --> 00:00:06.000\n" +
           (german ? "von 440 Hz\n" : "of 440 Hz\n");
}

QStringList DemoChapterClips() {
    return {QStringLiteral("chapters.mp4"), QStringLiteral("chapters.mkv")};
}

QStringList DemoChapterTitles() {
    // The number of titles sets the clips' length: a fourth would make them eight seconds long.
    return {QStringLiteral("Picture"), QStringLiteral("Tone & Picture"), QStringLiteral("End")};
}
