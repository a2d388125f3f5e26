/*
 * Replaces the pictures of an audio file with one JPEG front cover. EmbedCover reads the image,
 * lets TagLib open the audio file, and passes both to addCover, which picks the way of storing it
 * from the type of the opened file. addCover changes only the tags in memory, so the file stays as
 * it was until save() succeeds.
 */
#include "media/coverart.h"

#include <QFile>
#include <QFileInfo>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

namespace {

const TagLib::String kJpeg("image/jpeg");

// A FLAC picture block, the form FLAC and Ogg both store; the caller owns it
// until it is handed to the tag.
TagLib::FLAC::Picture *flacPicture(const TagLib::ByteVector &jpeg) {
    auto *picture = new TagLib::FLAC::Picture;
    picture->setType(TagLib::FLAC::Picture::FrontCover);
    picture->setMimeType(kJpeg);
    picture->setData(jpeg);
    return picture;
}

// Shared by Ogg Vorbis and Opus. A null comment gives false, which EmbedCover reports as a kind
// without covers.
bool coverXiph(TagLib::Ogg::XiphComment *comment, const TagLib::ByteVector &jpeg) {
    if (!comment)
        return false;
    // Removes pictures of every type, not just an old front cover.
    comment->removeAllPictures();
    comment->addPicture(flacPicture(jpeg));
    return true;
}

// False when the file is none of the kinds that take a cover here.
bool addCover(TagLib::File *file, const TagLib::ByteVector &jpeg) {
    // The casts test the class TagLib chose on opening, so a file of another class, such as WAV,
    // falls through to false.
    if (auto *mp3 = dynamic_cast<TagLib::MPEG::File *>(file)) {
        TagLib::ID3v2::Tag *tag = mp3->ID3v2Tag(true);
        // Without this, addFrame would put the new picture beside the old ones.
        tag->removeFrames("APIC");
        auto *frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        frame->setMimeType(kJpeg);
        frame->setPicture(jpeg);
        tag->addFrame(frame);
        return true;
    }
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file)) {
        TagLib::MP4::CoverArtList covers;
        covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG, jpeg));
        // setItem replaces the whole item, so a list of one is enough to drop earlier covers.
        mp4->tag()->setItem("covr", covers);
        return true;
    }
    // FLAC keeps pictures in metadata blocks of the file, not in its Xiph comment, hence the calls
    // on the file itself. It takes ownership of the picture.
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
        flac->removePictures();
        flac->addPicture(flacPicture(jpeg));
        return true;
    }
    if (auto *vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File *>(file))
        return coverXiph(vorbis->tag(), jpeg);
    if (auto *opus = dynamic_cast<TagLib::Ogg::Opus::File *>(file))
        return coverXiph(opus->tag(), jpeg);
    return false;
}

} // namespace

QString EmbedCover(const QString &path, const QString &jpegPath) {
    // Read before the audio file is opened, so an unreadable image ends the call with the audio
    // untouched.
    QFile picture(jpegPath);
    if (!picture.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the cover ") + jpegPath + QStringLiteral(": ") +
               picture.errorString();
    const QByteArray bytes = picture.readAll();
    // The size is passed because JPEG data contains zero bytes, at which a plain C string would
    // end.
    const TagLib::ByteVector jpeg(bytes.constData(), static_cast<unsigned int>(bytes.size()));

    TagLib::FileRef file(QFile::encodeName(path).constData(), false);
    if (file.isNull() || !file.file()->isValid())
        return QStringLiteral("cannot read the tags of ") + path;
    if (!addCover(file.file(), jpeg))
        return QFileInfo(path).fileName() + QStringLiteral(" is of a kind that carries no cover");
    if (!file.save())
        return QStringLiteral("cannot write the cover into ") + path;
    return {};
}
