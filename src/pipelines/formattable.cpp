/*
 * Holds two constant tables that tie each list entry to an extension, a string of ffmpeg options
 * and the limits of its codec. An index chosen in a list built by VideoItemTexts or AudioItemTexts
 * selects the same row through VideoRow or AudioRow, so the order of the rows is the contract
 * between the two. The tables are constant and the functions keep no state, so calls may come in
 * any order.
 */
#include "pipelines/formattable.h"

namespace {

// Item texts and option strings are kept exactly, blanks included: the texts
// are what the window shows (in its language: marked for translation), and
// the saved choices are indexes into these lists.
constexpr FormatRow kVideoRows[kVideoRowCount] = {
    {QT_TRANSLATE_NOOP("FormatTable", "Without Convert (Same as Downloaded)"), "", "", false},
    // The classic "-sameq" no longer exists in ffmpeg; a fixed quantiser of 2
    // is the nearest high-quality setting for the XVID encoder.
    {QT_TRANSLATE_NOOP("FormatTable", "AVi (XVID) Same Quality as Original Video"), ".avi",
     " -f avi -vcodec libxvid -qscale 2 -vtag XVID -ac 2 -ar 44100 -ab 96k -acodec mp3 ", false},
    {QT_TRANSLATE_NOOP("FormatTable", "AVI (DVIX 5) Same Quality as Original Video"), ".avi",
     " -f avi -vcodec mpeg4 -qscale 4 -ac 2 -ar 44100 -ab 96k -acodec mp3 ", false},
    {QT_TRANSLATE_NOOP("FormatTable", "MPG (DVD PAL) 720 x 576 "), ".mpg",
     " -f dvd -vcodec mpeg2video -s pal -b 1800k -aspect 16:9 -r 25 -acodec mp2 -ab 224k -ar "
     "48000  ",
     false},
    {QT_TRANSLATE_NOOP("FormatTable", "MPG (DVD NTSC) 720 x 480"), ".mpg",
     " -f dvd -vcodec mpeg2video  -s ntsc -b 1800k -aspect 16:9 -r 29.97 -acodec mp2 -ab 224k "
     "-ar 48000  ",
     false},
    {QT_TRANSLATE_NOOP("FormatTable", "MP4 Ipod/Iphone 320 x 240 500 Kbps (LQ)"), ".mp4",
     " -f mp4 -vcodec mpeg4 -s 320x240 -qscale 4 -b 500k -strict experimental -acodec aac -ac 2 "
     "-ab 128k ",
     false},
    {QT_TRANSLATE_NOOP("FormatTable", "MP4 Ipod/Iphone 480 x 320 2,5 Mbps (HQ)"), ".mp4",
     " -f mp4 -vcodec mpeg4 -s 480x320 -qscale 4 -b 2500k -strict experimental -acodec aac -ac 2 "
     "-ab 128k ",
     false},
    {QT_TRANSLATE_NOOP("FormatTable", "3GP (Mobile) 176 x 144 (Low Quality)"), ".3gp",
     " -f 3gp -vcodec h263 -s 176x144 -qscale 3 -strict experimental -acodec aac -ac 2 -ab 128k ",
     false},
    {QT_TRANSLATE_NOOP("FormatTable", "3GP (Mobile) 352 x 288 (High Quality)"), ".3gp",
     " -f 3gp -vcodec h263 -s 352x288 -qscale 3 -strict experimental -acodec aac -ac 2 -ab 128k ",
     false},
};

// Fields are filled by position: text, extension, options, normalizable and, where given,
// maxChannels. Rows 0..10 fix the channel count with -ac (6 for AC3, 2 for the others), while rows
// 12..15 carry no -ac and leave the channels to the source. Row 14 alone sets maxChannels, to 2,
// so a six-channel source is to be mixed to stereo for it. A new row belongs at the end, with
// kAudioRowCount raised: a count larger than the list still compiles and leaves a last row of null
// pointers.
constexpr FormatRow kAudioRows[kAudioRowCount] = {
    {QT_TRANSLATE_NOOP("FormatTable", "MP3  320 (Best Quality) "), ".mp3",
     " -ar 44100 -ac 2 -ab 320k -acodec mp3 ", true},
    {QT_TRANSLATE_NOOP("FormatTable", "MP3  192 (High Quality) "), ".mp3",
     " -ar 44100 -ac 2 -ab 192k -acodec mp3 ", true},
    {QT_TRANSLATE_NOOP("FormatTable", "MP3  128 (Mid Quality)"), ".mp3",
     " -ar 44100 -ac 2 -ab 128k -acodec mp3 ", true},
    {QT_TRANSLATE_NOOP("FormatTable", "MP3  96   (Low Quality)"), ".mp3",
     " -ar 44100 -ac 2 -ab 96k -acodec mp3 ", true},
    {QT_TRANSLATE_NOOP("FormatTable", "WAV"), ".wav", " -ar 44100 -ac 2 -acodec pcm_s16le ", true},
    {QT_TRANSLATE_NOOP("FormatTable", "AIFF"), ".aiff",
     " -f aiff -ar 44100 -ac 2 -acodec pcm_alaw  ", false},
    {QT_TRANSLATE_NOOP("FormatTable", "AC3"), ".ac3", " -f ac3 -acodec ac3 -ac 6 -ab 448k ", false},
    {QT_TRANSLATE_NOOP("FormatTable", "WMA"), ".wma",
     " -vn -ac 2 -ar 44100 -ab 128k -acodec wmav2 ", false},
    {QT_TRANSLATE_NOOP("FormatTable", "FLAC"), ".flac", " -f flac  -ac 2 -ar 44100 -acodec flac ",
     false},
    {QT_TRANSLATE_NOOP("FormatTable", "OGG"), ".ogg",
     " -f ogg -vn -strict experimental -acodec vorbis -ar 44100 -ac 2 -aq 50 ", false},
    {QT_TRANSLATE_NOOP("FormatTable", "ASF"), ".asf",
     "-f asf -vn  -ac 2 -ar 44100 -acodec wmav1 -ab 128k ", false},
    {QT_TRANSLATE_NOOP("FormatTable", "Original audio"), "", " -vn -acodec copy ", false},
    // libopus takes 48 kHz (or less); the measurement is made at that rate.
    {QT_TRANSLATE_NOOP("FormatTable", "OPUS 160 (libopus)"), ".opus",
     " -vn -acodec libopus -b:a 160k -ar 48000 ", true},
    {QT_TRANSLATE_NOOP("FormatTable", "AAC  256 (M4A)"), ".m4a", " -vn -acodec aac -b:a 256k ",
     true},
    {QT_TRANSLATE_NOOP("FormatTable", "MP3  V0 (VBR)"), ".mp3", " -vn -acodec libmp3lame -q:a 0 ",
     true, 2},
    {QT_TRANSLATE_NOOP("FormatTable", "FLAC (Source Rate and Depth)"), ".flac",
     " -vn -acodec flac ", true},
};

// Gives the texts in row order, so position i in the result is row i of the table. They are the
// untranslated source texts: QT_TRANSLATE_NOOP marks a string for translation and leaves it as it
// is. count must not exceed the length of the table, as a plain pointer carries no length to check
// against.
QStringList itemTexts(const FormatRow *rows, int count) {
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QString::fromLatin1(rows[i].itemText);
    return texts;
}

} // namespace

// The index is not checked here, so a caller must bring a saved choice into 0..kVideoRowCount - 1
// first. The reference points into a constant table and stays valid for the whole run.
const FormatRow &VideoRow(int index) {
    return kVideoRows[index];
}
// Same precondition as VideoRow, with kAudioRowCount as the bound. For example,
// AudioRow(kOriginalAudioRow) is the row with an empty extension and "-acodec copy".
const FormatRow &AudioRow(int index) {
    return kAudioRows[index];
}

QStringList VideoItemTexts() {
    return itemTexts(kVideoRows, kVideoRowCount);
}
QStringList AudioItemTexts() {
    return itemTexts(kAudioRows, kAudioRowCount);
}
