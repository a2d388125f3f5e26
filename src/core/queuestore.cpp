#include "core/queuestore.h"

#include "core/errors.h"
#include "core/fileutil.h"
#include "core/userinfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr int kFormatVersion = 1;

QString errnoText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// Makes folder (and its parents) and keeps it private.
bool makePrivateFolder(const QString &folder) {
    if (!QDir().mkpath(folder))
        return false;
    return ::chmod(QFile::encodeName(folder).constData(), 0700) == 0;
}

} // namespace

QString StateFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory specification: a relative value is to be ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = base + QStringLiteral("/Tavrix/");
    makePrivateFolder(folder);
    return folder;
}

QString PartialFolder(qint64 id) {
    return StateFolder() + QStringLiteral("partial/") + QString::number(id) + QLatin1Char('/');
}

QString MakePartialFolder(qint64 id) {
    const QString folder = PartialFolder(id);
    if (!makePrivateFolder(StateFolder() + QStringLiteral("partial")) || !makePrivateFolder(folder))
        throw JobError(
            ("cannot make the folder for partial downloads " + folder + ": " + errnoText(errno))
                .toStdString());
    return folder;
}

QJsonObject QueueItemToJson(const QueueItem &item) {
    QJsonObject o{
        {QStringLiteral("id"), QString::number(item.id)},
        // Credentials stay only in the address of an item that may run again
        // (the file is 0600): a request needs them, a text never does.
        {QStringLiteral("pageUrl"),
         item.state == ItemState::Done ? WithoutUserInfo(item.pageUrl) : item.pageUrl},
        {QStringLiteral("entry"), item.entry},
        {QStringLiteral("title"), WithoutUserInfo(item.title)},
        {QStringLiteral("audio"), item.audio},
        {QStringLiteral("row"), item.row},
        {QStringLiteral("folder"), item.folder},
        {QStringLiteral("quality"), item.quality},
        {QStringLiteral("normalize"), item.normalize},
        {QStringLiteral("state"), ItemStateName(item.state)},
        {QStringLiteral("percent"), item.percent},
        {QStringLiteral("path"), item.path},
        {QStringLiteral("cause"), WithoutUserInfo(item.cause)},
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
    QFile file(path);
    if (!file.exists())
        return load;
    if (!file.open(QIODevice::ReadOnly)) {
        load.warning = QStringLiteral("cannot read the saved queue ") + path +
                       QStringLiteral(": ") + file.errorString();
        return load;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    QString damage;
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
    if (damage.isEmpty())
        return load;

    // Kept for the user to look at; the queue starts empty beside it.
    load.items.clear();
    const QString aside = path + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFile::rename(path, aside))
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
