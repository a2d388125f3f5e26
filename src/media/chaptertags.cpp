/*
 * Puts chapters, piece tags and the artist into finished audio files through TagLib, each call
 * opening the file itself and keeping no state between calls. WriteChapterTags picks the format
 * from the extension it is given: MP3 goes to ID3v2 frames, while FLAC, Opus and Ogg Vorbis share
 * one path that fills text comments. Edits are made in memory first, so the file changes only at
 * save(). The writers report failure as a text and success as an empty one. The false passed on
 * opening skips reading the audio properties, which nothing here uses.
 */
#include "media/chaptertags.h"

#include <QFile>

#include <taglib/chapterframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <cmath>

namespace {

// The comment keys have two digits, so a hundredth chapter would need a wider key; chapters past
// this count are left out without an error.
constexpr int kMostCommentChapters = 99;

// The encoding must be named: TagLib takes a plain std::string as Latin-1, which would turn each
// byte of an accented letter into a character of its own.
TagLib::String text(const QString &value) {
    return TagLib::String(value.toStdString(), TagLib::String::UTF8);
}

// Rounds instead of cutting, so 1.9996 s gives 2000. The result is unsigned 32-bit: seconds must
// not be negative and must stay below about 49 days.
TagLib::uint milliseconds(double seconds) {
    return TagLib::uint(std::llround(seconds * 1000));
}

QString mp3Chapters(const QString &path, const ChapterList &chapters) {
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    if (!file.isValid())
        return QStringLiteral("not an MP3 file TagLib can read");
    // true creates the tag when the file has none, so the pointer can be used unchecked.
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
    for (const char *id : {"CHAP", "CTOC"}) {
        // A copy, because removeFrame takes entries out of the tag's own list while the loop runs.
        const TagLib::ID3v2::FrameList old = tag->frameList(id);
        for (TagLib::ID3v2::Frame *frame : old)
            tag->removeFrame(frame);
    }
    // Filled with the chapter ids in the loop and added to the tag after it. The tag owns and
    // frees each frame passed to addFrame.
    auto *toc = new TagLib::ID3v2::TableOfContentsFrame("toc");
    toc->setIsTopLevel(true);
    toc->setIsOrdered(true);
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        const Chapter &chapter = chapters.at(i);
        // Links a chapter to its entry in the table of contents, so both must use the same id,
        // unique in the tag: chp0, chp1 and so on.
        const TagLib::ByteVector id(("chp" + std::to_string(i)).c_str());
        auto *title = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF8);
        title->setText(text(chapter.title));
        // No byte offsets: players go by the times.
        TagLib::ID3v2::FrameList embedded;
        embedded.append(title);
        auto *frame = new TagLib::ID3v2::ChapterFrame(id, milliseconds(chapter.start),
                                                      milliseconds(chapter.end), 0xFFFFFFFF,
                                                      0xFFFFFFFF, embedded);
        tag->addFrame(frame);
        toc->addChildElement(id);
    }
    tag->addFrame(toc);
    // Writes the ID3v2 tag alone; StripNone leaves an ID3v1 or APE tag already in the file where
    // it is.
    return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone)
               ? QString()
               : QStringLiteral("TagLib could not save the file");
}

// Rounds to whole milliseconds before splitting, so a carry reaches the higher fields: 59.9996 s
// becomes 60000 ms and reads 00:01:00.000, not a seconds field of 60. 3723.5 s gives 01:02:03.500.
QString timeText(double seconds) {
    const qint64 ms = std::llround(seconds * 1000);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Clears by prefix, not by number: when three chapters replace five, the old CHAPTER04 and
// CHAPTER05 with their names go too.
void commentChapters(TagLib::Ogg::XiphComment *comment, const ChapterList &chapters) {
    // A copy again, since removeFields changes the map being walked.
    const TagLib::Ogg::FieldListMap fields = comment->fieldListMap();
    for (const auto &field : fields)
        if (field.first.upper().startsWith("CHAPTER"))
            comment->removeFields(field.first);
    for (qsizetype i = 0; i < chapters.size() && i < kMostCommentChapters; ++i) {
        const QString key = QStringLiteral("CHAPTER%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        comment->addField(text(key), text(timeText(chapters.at(i).start)));
        comment->addField(text(key + QStringLiteral("NAME")), text(chapters.at(i).title));
    }
}

template <typename File>
QString xiphChapters(File &file, TagLib::Ogg::XiphComment *comment, const ChapterList &chapters) {
    // Callers pass a null comment for an invalid file, so both cases end here before anything is
    // written.
    if (!file.isValid() || !comment)
        return QStringLiteral("not a file TagLib can read");
    commentChapters(comment, chapters);
    return file.save() ? QString() : QStringLiteral("TagLib could not save the file");
}

} // namespace

// Has to name the same extensions as the branches of WriteChapterTags, dot included; letter case
// does not matter.
bool CarriesChapterTags(const QString &extension) {
    const QString ext = extension.toLower();
    return ext == QLatin1String(".mp3") || ext == QLatin1String(".flac") ||
           ext == QLatin1String(".ogg") || ext == QLatin1String(".opus");
}

QString WriteChapterTags(const QString &path, const QString &extension,
                         const ChapterList &chapters) {
    const QString ext = extension.toLower();
    const QByteArray name = QFile::encodeName(path);
    if (ext == QLatin1String(".mp3"))
        return mp3Chapters(path, chapters);
    if (ext == QLatin1String(".flac")) {
        TagLib::FLAC::File file(name.constData(), false);
        // The comment is asked for only when the file is valid. FLAC may lack one, and true then
        // creates it.
        return xiphChapters(file, file.isValid() ? file.xiphComment(true) : nullptr, chapters);
    }
    if (ext == QLatin1String(".opus")) {
        TagLib::Ogg::Opus::File file(name.constData(), false);
        return xiphChapters(file, file.isValid() ? file.tag() : nullptr, chapters);
    }
    if (ext == QLatin1String(".ogg")) {
        TagLib::Ogg::Vorbis::File file(name.constData(), false);
        return xiphChapters(file, file.isValid() ? file.tag() : nullptr, chapters);
    }
    // Reached for a kind such as ".m4a", before any file is opened.
    return QStringLiteral("chapters are not written as tags in ") + ext;
}

QString WritePieceTags(const QString &path, const QString &title, const QString &album, int track,
                       int total, const QString &artist) {
    TagLib::FileRef file(QFile::encodeName(path).constData(), false);
    if (file.isNull())
        return QStringLiteral("not a file TagLib can tag");
    // Starts from the present properties because setProperties drops those missing from the map it
    // gets. That is also why an empty artist leaves the file's own artist in place.
    TagLib::PropertyMap properties = file.file()->properties();
    properties.replace("TITLE", TagLib::StringList(text(title)));
    properties.replace("ALBUM", TagLib::StringList(text(album)));
    properties.replace("TRACKNUMBER",
                       TagLib::StringList(text(QStringLiteral("%1/%2").arg(track).arg(total))));
    if (!artist.isEmpty())
        properties.replace("ARTIST", TagLib::StringList(text(artist)));
    file.file()->setProperties(properties);
    return file.save() ? QString() : QStringLiteral("TagLib could not save the file");
}

QString ReadArtist(const QString &path) {
    TagLib::FileRef file(QFile::encodeName(path).constData(), false);
    if (file.isNull() || !file.tag())
        return {};
    // true asks for UTF-8, which fromStdString expects; without it TagLib would hand back Latin-1.
    return QString::fromStdString(file.tag()->artist().to8Bit(true));
}
