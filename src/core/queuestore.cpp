/*
 * Keeps the download queue in one JSON file between runs. SaveQueue turns each item into an object
 * with QueueItemToJson and replaces the file as a whole; LoadQueue reads it back through
 * QueueItemFromJson. The two converters must agree on keys and on how a value is written, such as
 * ids as text. Keys that older files lack fall back to defaults, while an item that cannot be
 * understood makes the entire file count as damaged. Such a file is renamed aside, so that the
 * next save does not overwrite it.
 */
#include "core/queuestore.h"

#include "core/fileutil.h"
#include "core/userinfo.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <fcntl.h>

namespace {

// Written into the file by SaveQueue. Older files are recognised by the keys they lack, not by
// this number.
constexpr int kFormatVersion = 1;

// The names of the sources in the saved file.
constexpr std::pair<QualitySource, const char *> kSources[] = {
    {QualitySource::StreamMap, "stream map"},
    {QualitySource::YtdlpFormat, "yt-dlp format"},
    {QualitySource::YtdlpPair, "yt-dlp pair"},
};

// What a later check finds the quality by; its address and headers expire
// (and headers may hold cookies), so they are not kept.
QJsonObject QualityToJson(const Quality &q) {
    // Stays empty for a source without a row in kSources; QualityFromJson then refuses the object,
    // and the item falls back to its label.
    QString source;
    for (const auto &[kind, name] : kSources)
        if (kind == q.source)
            source = QString::fromLatin1(name);
    return {{QStringLiteral("source"), source},
            {QStringLiteral("id"), q.id},
            {QStringLiteral("name"), q.name},
            {QStringLiteral("container"), QString::fromLatin1(q.container)},
            {QStringLiteral("height"), q.height},
            {QStringLiteral("fps"), q.fps},
            {QStringLiteral("videoCodec"), QString::fromLatin1(q.videoCodec)},
            {QStringLiteral("audioCodec"), QString::fromLatin1(q.audioCodec)},
            {QStringLiteral("hdr"), q.hdr},
            {QStringLiteral("audioOnly"), q.audioOnly},
            {QStringLiteral("codecNamed"), q.codecNamed}};
}

std::optional<Quality> QualityFromJson(const QJsonObject &o) {
    Quality q;
    const QString source = o.value(QStringLiteral("source")).toString();
    // Looked up by text, not by the enum's number, so reordering QualitySource does not change the
    // meaning of saved files.
    const auto known = std::find_if(std::begin(kSources), std::end(kSources), [&](const auto &s) {
        return source == QLatin1String(s.second);
    });
    q.container = o.value(QStringLiteral("container")).toString().toLatin1();
    // Without a known source or a container there is no usable quality: the label's extension is
    // made from the container. The caller then takes the saved label instead.
    if (known == std::end(kSources) || q.container.isEmpty())
        return std::nullopt;
    q.source = known->first;
    q.id = o.value(QStringLiteral("id")).toString();
    q.name = o.value(QStringLiteral("name")).toString();
    // A negative number becomes 0, the value for unknown; so does a missing one.
    q.height = qMax(0, o.value(QStringLiteral("height")).toInt());
    q.fps = qMax(0, o.value(QStringLiteral("fps")).toInt());
    q.videoCodec = o.value(QStringLiteral("videoCodec")).toString().toLatin1();
    q.audioCodec = o.value(QStringLiteral("audioCodec")).toString().toLatin1();
    q.hdr = o.value(QStringLiteral("hdr")).toBool();
    q.audioOnly = o.value(QStringLiteral("audioOnly")).toBool();
    q.codecNamed = o.value(QStringLiteral("codecNamed")).toBool();
    return q;
}

} // namespace

// Optional keys are inserted only when they differ from the default, and QueueItemFromJson
// restores that default when they are absent. A new field needs its key in both functions, or it
// is lost at the next restart.
QJsonObject QueueItemToJson(const QueueItem &item) {
    QJsonObject o{
        {QStringLiteral("id"), QString::number(item.id)},
        // Credentials stay only in the address of an item that may run again
        // (the file is 0600): a request needs them, a text never does.
        {QStringLiteral("pageUrl"),
         item.state == ItemState::Done ? WithoutUserInfo(item.pageUrl) : item.pageUrl},
        {QStringLiteral("entry"), item.entry},
        {QStringLiteral("title"), WithoutUserInfo(item.title)},
        {QStringLiteral("audio"), item.kind == DownloadKind::Audio},
        {QStringLiteral("row"), item.row},
        {QStringLiteral("folder"), item.folder},
        // The label (or the typed text) as well: what older versions read.
        {QStringLiteral("quality"), item.quality.shown()},
        {QStringLiteral("normalize"), item.normalize},
        {QStringLiteral("state"), ItemStateName(item.state)},
        {QStringLiteral("percent"), item.percent},
        {QStringLiteral("path"), item.path},
        {QStringLiteral("cause"), WithoutUserInfo(item.cause)},
        // The saved queue's key keeps its first name.
        {QStringLiteral("keptBytes"), double(item.partialBytes)},
        {QStringLiteral("wholePage"), item.wholePage},
        {QStringLiteral("entries"), item.entries},
    };
    // Absent in the files of older versions, which find a video by its place.
    if (!item.videoKey.isEmpty())
        o.insert(QStringLiteral("video"), item.videoKey);
    // The video's own address follows the same rule as pageUrl: it keeps its credentials until the
    // item is done.
    if (!item.videoUrl.isEmpty())
        o.insert(QStringLiteral("videoUrl"),
                 item.state == ItemState::Done ? WithoutUserInfo(item.videoUrl) : item.videoUrl);
    if (!item.listedTitle.isEmpty())
        o.insert(QStringLiteral("listedTitle"), WithoutUserInfo(item.listedTitle));
    if (item.depth > 0)
        o.insert(QStringLiteral("depth"), item.depth);
    // An id as well, so it is text for the same reason as "id".
    if (item.fromList > 0)
        o.insert(QStringLiteral("fromList"), QString::number(item.fromList));
    if (item.quality.quality)
        o.insert(QStringLiteral("qualityValue"), QualityToJson(*item.quality.quality));
    if (item.extras != ExtrasChoice{})
        o.insert(QStringLiteral("extras"), ExtrasToJson(item.extras));
    // Absent means the item follows the queue's audio settings. That has to stay distinct from
    // options that happen to equal the defaults, so the object is written whenever the item has
    // its own.
    if (item.audioOptions) {
        const AudioOptions &a = *item.audioOptions;
        // Only the part of the mode text before the first colon is saved as the mode; target and
        // ceiling have number keys of their own.
        o.insert(QStringLiteral("audioOptions"),
                 QJsonObject{
                     {QStringLiteral("mode"), NormalizeModeText(a).section(QLatin1Char(':'), 0, 0)},
                     {QStringLiteral("targetLufs"), a.targetLufs},
                     {QStringLiteral("ceilingDbtp"), a.ceilingDbtp},
                     {QStringLiteral("tags"), a.tags}});
    }
    return o;
}

std::optional<QueueItem> QueueItemFromJson(const QJsonObject &o) {
    QueueItem item;
    bool idOk = false;
    // Text: JSON numbers lose digits past 2^53.
    item.id = o.value(QStringLiteral("id")).toString().toLongLong(&idOk);
    item.pageUrl = o.value(QStringLiteral("pageUrl")).toString();
    const std::optional<ItemState> state =
        ItemStateFromName(o.value(QStringLiteral("state")).toString());
    // These four are what an item cannot do without. An id must be above 0, since 0 in fromList
    // stands for no list.
    if (!idOk || item.id <= 0 || item.pageUrl.isEmpty() || !state)
        return std::nullopt;
    item.state = *state;
    // -1 is the "not set" value of entry and row, whereas 0 would be a real number, so a missing
    // key must not read as 0.
    item.entry = o.value(QStringLiteral("entry")).toInt(-1);
    item.title = o.value(QStringLiteral("title")).toString();
    item.kind =
        o.value(QStringLiteral("audio")).toBool() ? DownloadKind::Audio : DownloadKind::Video;
    item.row = o.value(QStringLiteral("row")).toInt(-1);
    item.folder = o.value(QStringLiteral("folder")).toString();
    // Files of older versions hold the label alone; it is then found as typed text is.
    item.quality.quality = QualityFromJson(o.value(QStringLiteral("qualityValue")).toObject());
    if (!item.quality.quality)
        item.quality.text = o.value(QStringLiteral("quality")).toString();
    item.normalize = o.value(QStringLiteral("normalize")).toBool();
    // Held to 0 to 100 whatever the file says: 250 becomes 100, -5 becomes 0.
    item.percent = qBound(0, o.value(QStringLiteral("percent")).toInt(), 100);
    item.path = o.value(QStringLiteral("path")).toString();
    item.cause = o.value(QStringLiteral("cause")).toString();
    // Goes through a double both ways, exact up to 2^53 bytes.
    item.partialBytes = qint64(o.value(QStringLiteral("keptBytes")).toDouble());
    item.wholePage = o.value(QStringLiteral("wholePage")).toBool();
    item.entries = o.value(QStringLiteral("entries")).toString();
    item.videoKey = o.value(QStringLiteral("video")).toString();
    item.videoUrl = o.value(QStringLiteral("videoUrl")).toString();
    item.listedTitle = o.value(QStringLiteral("listedTitle")).toString();
    item.depth = qMax(0, o.value(QStringLiteral("depth")).toInt());
    // Text that is no number reads as 0, and a negative one is raised to 0: the item then belongs
    // to no list.
    item.fromList = qMax(0LL, o.value(QStringLiteral("fromList")).toString().toLongLong());
    item.extras = ExtrasFromJson(o.value(QStringLiteral("extras")).toObject());
    const QJsonValue audio = o.value(QStringLiteral("audioOptions"));
    if (audio.isObject()) {
        const QJsonObject a = audio.toObject();
        std::optional<AudioOptions> options =
            ParseNormalizeMode(a.value(QStringLiteral("mode")).toString());
        // An unknown mode refuses the item rather than dropping the options, which would quietly
        // hand it the queue's settings.
        if (!options)
            return std::nullopt;
        // A missing number takes the default, one out of range the nearest limit. The ceiling's
        // upper limit is 0.0.
        options->targetLufs =
            qBound(AudioOptions::kMinTarget,
                   a.value(QStringLiteral("targetLufs")).toDouble(AudioOptions::kDefaultTarget),
                   AudioOptions::kMaxTarget);
        options->ceilingDbtp = qBound(
            AudioOptions::kMinCeiling,
            a.value(QStringLiteral("ceilingDbtp")).toDouble(AudioOptions::kDefaultCeiling), 0.0);
        options->tags = a.value(QStringLiteral("tags")).toBool(true);
        item.audioOptions = options;
    }
    return item;
}

// Three results are possible: the items without a warning, an empty queue without one when there
// is no file, or an empty queue with a warning. Only what ends up in damage leads to the renaming;
// a file that could not be read stays where it is.
QueueLoad LoadQueue(const QString &path) {
    QueueLoad load;
    const SavedFile file = ReadSavedFile(AT_FDCWD, path, kLargestSavedQueue);
    QString damage;
    switch (file.outcome) {
    case SavedFile::Outcome::Missing:
        return load;
    case SavedFile::Outcome::Unreadable:
        load.warning = QStringLiteral("cannot read the saved queue ") + path +
                       QStringLiteral(": ") + file.problem;
        return load;
    case SavedFile::Outcome::Refused:
        damage = file.problem;
        break;
    case SavedFile::Outcome::Read: {
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &parseError);
        // Safe to take before the error is tested: after a failed parse, or with an array at the
        // top, object() is empty and the value undefined.
        const QJsonValue items = document.object().value(QStringLiteral("items"));
        if (parseError.error != QJsonParseError::NoError)
            damage = parseError.errorString();
        else if (!document.isObject() || !items.isArray())
            damage = QStringLiteral("it holds no list of items");
        else
            for (const QJsonValue &value : items.toArray()) {
                // An entry that is no object, such as a number, becomes an empty object here and
                // is refused for its missing id.
                std::optional<QueueItem> item = QueueItemFromJson(value.toObject());
                if (!item) {
                    // One bad item condemns the file: with two good items and a bad third, the
                    // load returns none, since a queue saved without the third would lose it for
                    // good.
                    damage = QStringLiteral("an item is not readable");
                    break;
                }
                load.items.append(*item);
            }
        break;
    }
    }
    // Both a refused file and bad content arrive here with their reason in damage; an empty one
    // means the items are complete.
    if (damage.isEmpty())
        return load;

    // Kept for the user to look at; the queue starts empty beside it.
    load.items.clear();
    // An empty result means the renaming failed. The warning then names the original path, as the
    // file is still there.
    const QString aside = SetAside(AT_FDCWD, path, QStringLiteral("damaged"));
    if (!aside.isEmpty())
        load.warning = QStringLiteral("the saved queue was damaged (") + damage +
                       QStringLiteral("); it was kept as ") + aside;
    else
        load.warning = QStringLiteral("the saved queue ") + path + QStringLiteral(" is damaged (") +
                       damage + QStringLiteral(") and could not be renamed aside");
    return load;
}

// Writes the complete list on each call, in the order given, which is the order LoadQueue returns.
// error must point to a string; it is set only on failure.
bool SaveQueue(const QString &path, const QList<QueueItem> &items, QString *error) {
    QJsonArray array;
    for (const QueueItem &item : items)
        array.append(QueueItemToJson(item));
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("version"), kFormatVersion},
                                                       {QStringLiteral("items"), array}})
                                 .toJson(QJsonDocument::Indented);

    QString cause;
    if (WriteFileAtomically(path, bytes, &cause))
        return true;
    *error = QStringLiteral("cannot save the queue ") + path + QStringLiteral(": ") + cause;
    return false;
}
