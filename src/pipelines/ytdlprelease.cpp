/*
 * Reads what a release offers and holds the two checks that tie a program to a key. The signature
 * covers the list of sums, and the list in turn names the program's hash, so a caller verifies the
 * list before it relies on SumFor(). The functions keep no state between calls: they hand back an
 * empty value or false on failure, in most cases with a cause in words. gpgv does the
 * cryptographic work in a process of its own.
 */
#include "pipelines/ytdlprelease.h"

#include "pageanalysis/groupprocess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

constexpr int kGpgvWaitMs = 30000;

// NewOnly makes the open fail when the file exists, and flush() brings out a write error that
// buffering would hide until the file closes.
bool WriteWhole(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
           file.write(bytes) == bytes.size() && file.flush();
}

bool IsWeb(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

QUrl YtdlpReleasesAddress() {
    const QString address = qEnvironmentVariable("TAVRIX_YTDLP_RELEASES");
    if (!address.isEmpty())
        return QUrl(address);
    return QUrl(QStringLiteral("https://api.github.com/repos/yt-dlp/yt-dlp/releases/latest"));
}

// Damaged JSON becomes an empty object, so it fails at the tag like an answer without one. On
// false, release may already be partly filled.
bool ReadYtdlpRelease(const QByteArray &json, YtdlpRelease *release, QString *cause) {
    const QJsonObject answer = QJsonDocument::fromJson(json).object();
    release->tag = answer.value(QLatin1String("tag_name")).toString().trimmed().left(100);
    if (release->tag.isEmpty()) {
        *cause = QStringLiteral("the release answer names no tag_name");
        return false;
    }
    const QJsonArray assets = answer.value(QLatin1String("assets")).toArray();
    // The first asset of that name decides: when its address is unusable the search ends, even if
    // another of the same name follows.
    const auto address = [&](const char *name, QUrl *into) {
        for (const QJsonValue &asset : assets) {
            const QJsonObject a = asset.toObject();
            if (a.value(QLatin1String("name")).toString() != QLatin1String(name))
                continue;
            *into = QUrl(a.value(QLatin1String("browser_download_url")).toString());
            if (IsWeb(*into))
                return true;
            *cause = QStringLiteral("the release's %1 has no http or https address")
                         .arg(QLatin1String(name));
            return false;
        }
        *cause = QStringLiteral("release %1 has no %2 file").arg(release->tag, QLatin1String(name));
        return false;
    };
    // Stops at the first file that fails, so the cause tells of that one.
    return address(kYtdlpAsset, &release->program) && address(kYtdlpSumsAsset, &release->sums) &&
           address(kYtdlpSignatureAsset, &release->signature);
}

QByteArray SumFor(const QByteArray &sums, const QString &name) {
    const QByteArray wanted = name.toUtf8();
    for (QByteArray line : sums.split('\n')) {
        line = line.trimmed();
        const qsizetype space = line.indexOf(' ');
        // A SHA-256 is 32 bytes, hence 64 hex digits before the first space. Lines of another
        // shape, such as a longer SHA-512 sum, are passed over.
        if (space != 64)
            continue;
        QByteArray file = line.mid(space).trimmed();
        if (file.startsWith('*'))
            file.remove(0, 1);
        const QByteArray hex = line.left(64).toLower();
        // fromHex() skips characters that are not hex digits. With one stray character, the 63
        // digits left still decode to 32 bytes, padded by a leading zero; turning them back into
        // hex and comparing catches that.
        if (file == wanted && QByteArray::fromHex(hex).size() == 32 &&
            QByteArray::fromHex(hex).toHex() == hex)
            return hex;
    }
    return {};
}

QByteArray Dearmored(const QByteArray &bytes) {
    const QByteArray start = "-----BEGIN PGP ";
    const qsizetype begin = bytes.indexOf(start);
    // Only white space may stand before the marker. Binary data, which lacks it, passes through
    // unchanged.
    if (begin < 0 || !bytes.left(begin).trimmed().isEmpty())
        return bytes;
    // The header lines end at the first empty line; the checksum line
    // ("=XXXX") and the end line close the base64 body.
    const QList<QByteArray> lines = bytes.mid(begin).split('\n');
    QByteArray body;
    bool inBody = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (!inBody) {
            // The empty line itself is not part of the body. Without one, the body stays empty,
            // and so does the result.
            inBody = line.isEmpty();
            continue;
        }
        if (line.startsWith("-----END PGP "))
            break;
        if (line.startsWith('='))
            continue;
        body += line;
    }
    // By default Qt skips characters outside the alphabet; aborting makes damaged armor come out
    // empty instead of as other bytes.
    const auto decoded =
        QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

QByteArray TrustedYtdlpKey(QString *cause) {
    const QString configured = qEnvironmentVariable("TAVRIX_YTDLP_KEYRING");
    const QString path =
        configured.isEmpty() ? QStringLiteral(":/tavrix/ytdlp-release-key.asc") : configured;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *cause = QStringLiteral("the key to trust cannot be read from %1: %2")
                     .arg(path, file.errorString());
        return {};
    }
    // At most 1 MiB is read. An empty file ends up as "damaged" as well, since an empty result is
    // how the caller learns of a failure.
    const QByteArray key = Dearmored(file.read(1024 * 1024));
    if (key.isEmpty())
        *cause = QStringLiteral("the key to trust in %1 is damaged").arg(path);
    return key;
}

// Writes the key, signature and data to a temporary folder, runs gpgv on them and reads its status
// lines. It blocks the caller, for up to 30 s until gpgv starts and 30 s more until it ends.
bool VerifyYtdlpSignature(const QByteArray &data, const QByteArray &signature,
                          const QByteArray &key, QString *cause) {
    const QString gpgv = QStandardPaths::findExecutable(QStringLiteral("gpgv"));
    if (gpgv.isEmpty()) {
        *cause = QStringLiteral("gpgv is not installed: the signature cannot be checked");
        return false;
    }
    // Every file gpgv reads is ours, in a folder of our own; it reads no
    // keyring of the user's.
    QTemporaryDir dir;
    const QString keyring = dir.filePath(QStringLiteral("trusted.gpg"));
    const QString sig = dir.filePath(QStringLiteral("SHA2-256SUMS.sig"));
    const QString sums = dir.filePath(QStringLiteral("SHA2-256SUMS"));
    // The folder is tested first, so nothing is written when it could not be made.
    if (!dir.isValid() || !WriteWhole(keyring, key) || !WriteWhole(sig, signature) ||
        !WriteWhole(sums, data)) {
        *cause = QStringLiteral("the signature could not be checked: no room for its files");
        return false;
    }
    GroupProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    // The status lines go to descriptor 1. With the channels merged, gpgv's messages for people
    // would mix with them.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // gpgv takes the signature first and the signed data after it.
    process.start(gpgv, {QStringLiteral("--homedir"), dir.path(), QStringLiteral("--status-fd"),
                         QStringLiteral("1"), QStringLiteral("--keyring"), keyring, sig, sums});
    if (!process.waitForStarted(kGpgvWaitMs) || !process.waitForFinished(kGpgvWaitMs)) {
        *cause = QStringLiteral("gpgv did not answer: the signature could not be checked");
        return false;
    }
    const QByteArray status = process.readAllStandardOutput();
    // Both are required: exit code 0 and a VALIDSIG line. The keyword counts only at the start of
    // a line, that is after a newline or at the very beginning of the output.
    const bool good =
        process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
        (status.contains("\n[GNUPG:] VALIDSIG ") || status.startsWith("[GNUPG:] VALIDSIG "));
    if (good)
        return true;
    // From here on the outcome is settled, and the status lines serve only to word the cause.
    // Without NEWSIG, gpgv did not come to a signature at all.
    if (status.contains("[GNUPG:] NO_PUBKEY "))
        *cause = QStringLiteral("SHA2-256SUMS is signed by another key than yt-dlp's release key");
    else if (status.contains("[GNUPG:] BADSIG "))
        *cause = QStringLiteral("the signature of SHA2-256SUMS is bad: the file was changed");
    else if (status.contains("[GNUPG:] NODATA ") || !status.contains("[GNUPG:] NEWSIG"))
        *cause = QStringLiteral("SHA2-256SUMS.sig holds no signature");
    else
        *cause = QStringLiteral("the signature of SHA2-256SUMS is not valid (gpgv exit code %1)")
                     .arg(process.exitCode());
    return false;
}
