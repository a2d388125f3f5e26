/*
 * Holds a queue's albums in a map by id and mirrors each one in a JSON file of its own. load()
 * rebuilds the map from the folder, put() changes the map and then the file, and remove() takes
 * the kept downloads, the file and the map entry away together. File names are derived from the
 * queue and the ids alone, so a later run finds the same files. Callers get references into the
 * map and may change records in place; such a change reaches the disk only through put().
 */
#include "pipelines/albumbook.h"

#include "core/fileutil.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr qint64 kLargestAlbum = 4 << 20;

// Ids, device and inode travel as text because a JSON number is commonly held as a double, exact
// only up to 2^53: 9007199254740993 could return as 9007199254740992 and name another item or
// file.
QJsonObject toJson(const AlbumRecord &album) {
    QJsonArray tracks;
    for (const AlbumTrackRecord &track : album.tracks)
        tracks.append(QJsonObject{{"item", QString::number(track.item)},
                                  {"ended", track.ended},
                                  {"path", track.path},
                                  {"device", QString::number(track.device)},
                                  {"inode", QString::number(track.inode)}});
    return {{"id", QString::number(album.id)},
            {"title", album.title},
            {"artist", album.artist},
            {"cover", QJsonArray::fromStringList(album.cover)},
            {"tags", album.tags},
            {"replaygain", album.replayGain},
            {"completed", album.completed},
            {"loudness", album.loudness},
            {"row", album.row},
            {"target", album.targetLufs},
            {"ceiling", album.ceilingDbtp},
            {"tracks", tracks}};
}

// A missing or mistyped key takes the default given here. Ids have no default: text that is no
// number converts to 0, and one track with id 0 rejects the whole record, as does an empty track
// list.
std::optional<AlbumRecord> fromJson(const QJsonObject &object) {
    AlbumRecord album;
    album.id = object.value("id").toString().toLongLong();
    album.title = object.value("title").toString();
    album.artist = object.value("artist").toString();
    for (const QJsonValue &picture : object.value("cover").toArray())
        album.cover.append(picture.toString());
    album.tags = object.value("tags").toBool(true);
    album.replayGain = object.value("replaygain").toBool();
    album.completed = object.value("completed").toBool();
    album.loudness = object.value("loudness").toBool();
    album.row = object.value("row").toInt(-1);
    album.targetLufs = object.value("target").toDouble(AudioOptions::kDefaultTarget);
    album.ceilingDbtp = object.value("ceiling").toDouble(AudioOptions::kDefaultCeiling);
    for (const QJsonValue &value : object.value("tracks").toArray()) {
        const QJsonObject t = value.toObject();
        AlbumTrackRecord track;
        track.item = t.value("item").toString().toLongLong();
        track.ended = t.value("ended").toBool();
        track.path = t.value("path").toString();
        track.device = t.value("device").toString().toULongLong();
        track.inode = t.value("inode").toString().toULongLong();
        if (track.item == 0)
            return std::nullopt;
        album.tracks.append(track);
    }
    if (album.id == 0 || album.tracks.isEmpty())
        return std::nullopt;
    return album;
}

} // namespace

AlbumBook::AlbumBook(QString folder, QString queue)
    : folder_(std::move(folder)), queue_(std::move(queue)) {}

QString AlbumBook::path(qint64 id) const {
    return folder_ + QLatin1Char('/') + queue_ + QStringLiteral("-album-") + QString::number(id) +
           QStringLiteral(".json");
}

void AlbumBook::load() {
    albums_.clear();
    if (QFileInfo(folder_).isSymLink())
        return;
    const QStringList names = QDir(folder_).entryList({queue_ + QStringLiteral("-album-*.json")},
                                                      QDir::Files | QDir::System);
    for (const QString &name : names) {
        const SavedFile file =
            ReadSavedFile(AT_FDCWD, folder_ + QLatin1Char('/') + name, kLargestAlbum);
        if (file.outcome != SavedFile::Outcome::Read)
            continue;
        // Bytes that are not JSON give an empty object, whose id of 0 makes fromJson() refuse it.
        // The key is the id inside the file, not the one in its name.
        if (const std::optional<AlbumRecord> album =
                fromJson(QJsonDocument::fromJson(file.bytes).object()))
            albums_[album->id] = *album;
    }
}

bool AlbumBook::put(const AlbumRecord &album) {
    // The map is changed even when saving fails below, so this run can still complete the album.
    // The argument may be the map's own element, as AlbumFinish passes it.
    albums_[album.id] = album;
    const QFileInfo folder(folder_);
    if (folder.isSymLink() || (!folder.exists() && ::mkdir(QFile::encodeName(folder_), 0700) != 0))
        return false;
    QSaveFile file(path(album.id));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile remembers a failed write, and commit() then returns false and leaves the former
    // file in place.
    file.write(QJsonDocument(toJson(album)).toJson(QJsonDocument::Compact));
    return file.commit();
}

QString AlbumBook::keptDownload(qint64 album, qint64 item) const {
    return folder_ + QLatin1Char('/') + queue_ + QStringLiteral("-kept-") + QString::number(album) +
           QLatin1Char('-') + QString::number(item);
}

// The record's track list names the kept downloads, so they are deleted before the entry is
// erased. References to the record are dead afterwards.
void AlbumBook::remove(qint64 id) {
    const auto found = albums_.find(id);
    if (found == albums_.end() || QFileInfo(folder_).isSymLink())
        return;
    for (const AlbumTrackRecord &track : found->second.tracks)
        QFile::remove(keptDownload(id, track.item));
    QFile::remove(path(id));
    albums_.erase(found);
}

// Map nodes do not move, so the pointer survives a put() of other albums and ends with remove() or
// load(). Null when no album has the item.
AlbumRecord *AlbumBook::albumOf(qint64 item) {
    for (auto &[id, album] : albums_)
        for (const AlbumTrackRecord &track : album.tracks)
            if (track.item == item)
                return &album;
    return nullptr;
}
