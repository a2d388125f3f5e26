/*
 * Builds signed yt-dlp releases from nothing and serves them. setUp() makes two gpg keys in a
 * private folder and exports the trusted one; it must succeed before anything is signed or served.
 * serve() then packs a small Python program, lists its SHA-256 sum, signs that list and adds the
 * routes, with the fields of Release each spoiling or delaying one link of that chain.
 */
#include "ytdlpreleasefixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// These user ids also select the keys in gpg's --export and --local-user, so they must stay
// distinct.
const QString kTrusted = QStringLiteral("Tavrix release test <trusted@test.invalid>");
const QString kOther = QStringLiteral("Somebody else <other@test.invalid>");

bool Run(const QString &program, const QStringList &args, const QString &gnupgHome,
         QByteArray *out = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps gpg on the fixture's own keys, away from the keyring of whoever runs the tests.
    env.insert("GNUPGHOME", gnupgHome);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

} // namespace

YtdlpReleaseFixture::YtdlpReleaseFixture() = default;

QString YtdlpReleaseFixture::trustedUid() {
    return kTrusted;
}

// gpg leaves an agent running for its home folder. It is ended here, in the body, because the
// members, and with them the folder, are destroyed only afterwards.
YtdlpReleaseFixture::~YtdlpReleaseFixture() {
    if (gnupg_.isValid())
        Run("gpgconf", {"--kill", "gpg-agent"}, gnupg_.path());
}

bool YtdlpReleaseFixture::setUp() {
    if (!gnupg_.isValid() || !work_.isValid() || !server_.listen())
        return false;
    // Batch mode with an empty passphrase keeps gpg from prompting, and "never" gives the keys no
    // expiry date.
    for (const QString &uid : {kTrusted, kOther})
        if (!Run(
                "gpg",
                {"--batch", "--passphrase", "", "--quick-gen-key", uid, "ed25519", "sign", "never"},
                gnupg_.path()))
            return false;
    QByteArray key;
    if (!Run("gpg", {"--batch", "--armor", "--export", kTrusted}, gnupg_.path(), &key))
        return false;
    QFile file(work_.filePath("trusted.asc"));
    ready_ = file.open(QIODevice::WriteOnly) && file.write(key) == key.size();
    return ready_;
}

QString YtdlpReleaseFixture::keyring() const {
    return work_.filePath("trusted.asc");
}

QByteArray YtdlpReleaseFixture::program(const QString &version, int versionDelayS) {
    // Each pair of version and delay gets its own folder, such as src-2025.01.02-0, so differing
    // programs don't overwrite each other.
    const QString dir = work_.filePath("src-" + version + "-" + QString::number(versionDelayS));
    QDir().mkpath(dir);
    QFile main(dir + "/__main__.py");
    if (!main.open(QIODevice::WriteOnly))
        return {};
    // arg() fills %1 and both %2 but leaves Python's %s alone. The version lands unescaped inside
    // quoted Python strings, so it must hold no quote, backslash or percent sign.
    main.write(QStringLiteral(
                   "import sys, time\n"
                   "if sys.argv[1:] == ['--version']:\n"
                   "    time.sleep(%1)\n"
                   "    print('%2')\n"
                   "    sys.exit(0)\n"
                   "sys.stderr.write('ERROR: Unsupported URL: %s (yt-dlp %2)\\n' % sys.argv[-1])\n"
                   "sys.exit(1)\n")
                   .arg(versionDelayS)
                   .arg(version)
                   .toUtf8());
    // Closing writes out the buffered script before python3 reads it.
    main.close();
    const QString out = dir + ".pyz";
    if (!Run("python3", {"-m", "zipapp", dir, "-p", "/usr/bin/env python3", "-o", out},
             gnupg_.path()))
        return {};
    QFile zip(out);
    return zip.open(QIODevice::ReadOnly) ? zip.readAll() : QByteArray();
}

QByteArray YtdlpReleaseFixture::sign(const QByteArray &data, const QString &key) {
    const QString in = work_.filePath("tosign");
    // gpg in batch mode will not overwrite an existing signature, so the last call's files go
    // first.
    QFile::remove(in);
    QFile::remove(in + ".sig");
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    file.close();
    if (!Run("gpg", {"--batch", "--local-user", key, "--detach-sign", "-o", in + ".sig", in},
             gnupg_.path()))
        return {};
    QFile sig(in + ".sig");
    return sig.open(QIODevice::ReadOnly) ? sig.readAll() : QByteArray();
}

QString YtdlpReleaseFixture::serve(const QString &name, const Release &release) {
    // With prints set, the program reports another version than the release's tag_name.
    const QByteArray program = this->program(
        release.prints.isEmpty() ? release.version : release.prints, release.versionDelayS);
    const QByteArray sum = QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex();
    // The made-up sums for similar names mean a reader must match "yt-dlp" as a whole name, not as
    // a prefix.
    QByteArray sums = QByteArray(64, 'a') + "  yt-dlp.exe\n";
    if (!release.sumsWithoutProgram)
        sums += sum + "  yt-dlp\n";
    sums += QByteArray(64, 'b') + "  yt-dlp_linux\n";
    const QByteArray signature = sign(sums, release.otherKey ? kOther : kTrusted);
    // The change comes after summing and signing, so the signature still holds and only the
    // program's sum fails to match.
    QByteArray served = program;
    if (release.changedProgram)
        served.append("# changed\n");
    const QString base = server_.base() + "/" + name + "/";
    server_.add("/" + name + "/yt-dlp", {served, "application/octet-stream", {}, {}, 0});
    server_.add("/" + name + "/SHA2-256SUMS", {sums, "text/plain", {}, {}, 0});
    server_.add("/" + name + "/SHA2-256SUMS.sig",
                {signature, "application/pgp-signature", {}, {}, 0});
    QJsonArray assets;
    // yt-dlp.exe is listed first but gets no route, so the program must be picked by its exact
    // name.
    for (const char *asset : {"yt-dlp.exe", "yt-dlp", "SHA2-256SUMS", "SHA2-256SUMS.sig"})
        assets.append(QJsonObject{{"name", asset}, {"browser_download_url", base + asset}});
    const QJsonObject answer{{"tag_name", release.version}, {"assets", assets}};
    server_.add(
        "/" + name + "/latest",
        {QJsonDocument(answer).toJson(), "application/json", {}, {}, release.answerDelayMs});
    return base + "latest";
}
