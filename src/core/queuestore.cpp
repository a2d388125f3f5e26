#include "core/queuestore.h"

#include "core/fileutil.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <fcntl.h>

namespace {

constexpr int kFormatVersion = 1;

} // namespace

QJsonObject QueueItemToJson(const QueueItem &item) {
    QJsonObject o{
        {QStringLiteral("id"), QString::number(item.id)},
        {QStringLiteral("pageUrl"), item.pageUrl},
        {QStringLiteral("entry"), item.entry},
        {QStringLiteral("title"), item.title},
        {QStringLiteral("audio"), item.audio},
        {QStringLiteral("row"), item.row},
        {QStringLiteral("folder"), item.folder},
        {QStringLiteral("quality"), item.quality},
        {QStringLiteral("normalize"), item.normalize},
        {QStringLiteral("state"), ItemStateName(item.state)},
        {QStringLiteral("percent"), item.percent},
        {QStringLiteral("path"), item.path},
        {QStringLiteral("cause"), item.cause},
        {QStringLiteral("keptBytes"), double(item.keptBytes)},
        {QStringLiteral("wholePage"), item.wholePage},
        {QStringLiteral("entries"), item.entries},
    };
    if (item.audioOptions) {
        const AudioOptions &a = *item.audioOptions;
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
    if (!idOk || item.id <= 0 || item.pageUrl.isEmpty() || !state)
        return std::nullopt;
    item.state = *state;
    item.entry = o.value(QStringLiteral("entry")).toInt(-1);
    item.title = o.value(QStringLiteral("title")).toString();
    item.audio = o.value(QStringLiteral("audio")).toBool();
    item.row = o.value(QStringLiteral("row")).toInt(-1);
    item.folder = o.value(QStringLiteral("folder")).toString();
    item.quality = o.value(QStringLiteral("quality")).toString();
    item.normalize = o.value(QStringLiteral("normalize")).toBool();
    item.percent = qBound(0, o.value(QStringLiteral("percent")).toInt(), 100);
    item.path = o.value(QStringLiteral("path")).toString();
    item.cause = o.value(QStringLiteral("cause")).toString();
    item.keptBytes = qint64(o.value(QStringLiteral("keptBytes")).toDouble());
    item.wholePage = o.value(QStringLiteral("wholePage")).toBool();
    item.entries = o.value(QStringLiteral("entries")).toString();
    const QJsonValue audio = o.value(QStringLiteral("audioOptions"));
    if (audio.isObject()) {
        const QJsonObject a = audio.toObject();
        std::optional<AudioOptions> options =
            ParseNormalizeMode(a.value(QStringLiteral("mode")).toString());
        if (!options)
            return std::nullopt;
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
        const QJsonValue items = document.object().value(QStringLiteral("items"));
        if (parseError.error != QJsonParseError::NoError)
            damage = parseError.errorString();
        else if (!document.isObject() || !items.isArray())
            damage = QStringLiteral("it holds no list of items");
        else
            for (const QJsonValue &value : items.toArray()) {
                std::optional<QueueItem> item = QueueItemFromJson(value.toObject());
                if (!item) {
                    damage = QStringLiteral("an item is not readable");
                    break;
                }
                load.items.append(*item);
            }
        break;
    }
    }
    if (damage.isEmpty())
        return load;

    // Kept for the user to look at; the queue starts empty beside it.
    load.items.clear();
    const QString aside = SetAside(AT_FDCWD, path, QStringLiteral("damaged"));
    if (!aside.isEmpty())
        load.warning = QStringLiteral("the saved queue was damaged (") + damage +
                       QStringLiteral("); it was kept as ") + aside;
    else
        load.warning = QStringLiteral("the saved queue ") + path + QStringLiteral(" is damaged (") +
                       damage + QStringLiteral(") and could not be renamed aside");
    return load;
}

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
