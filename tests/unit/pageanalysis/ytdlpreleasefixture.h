#pragma once

#include "mediaserver.h"

#include <QString>
#include <QTemporaryDir>

// yt-dlp releases for the update tests, served from a loopback server in
// the shape of GitHub's latest-release answer: a stand-in zip program (run
// by python3; --version prints its version, anything else fails as yt-dlp
// does on a page it cannot read), its SHA2-256SUMS and their detached
// signature. Two ed25519 keys are made with gpg at set-up: the trusted one
// (keyring()) and another one.
class YtdlpReleaseFixture {
public:
    YtdlpReleaseFixture();
    ~YtdlpReleaseFixture(); // ends the fixture's gpg-agent

    // False when gpg, python3 or the server cannot be set up.
    bool setUp();
    QString keyring() const; // the trusted public key, armored
    MediaServer &server() { return server_; }

    struct Release {
        QString version = QStringLiteral("2025.01.02");
        bool otherKey = false;       // signed by the other key
        bool changedProgram = false; // the program served is not the one summed
        bool sumsWithoutProgram = false;
        QString prints;        // what --version prints, when not the version
        int versionDelayS = 0; // --version sleeps this long first
        int answerDelayMs = 0; // the release answer comes this late
    };
    // Serves the release under /name/ and returns its answer's address.
    QString serve(const QString &name, const Release &release);

    // A stand-in program that prints version for --version.
    QByteArray program(const QString &version, int versionDelayS = 0);

    // A detached signature of data by the trusted key.
    QByteArray sign(const QByteArray &data) { return sign(data, trustedUid()); }

private:
    static QString trustedUid();
    QByteArray sign(const QByteArray &data, const QString &key);

    QTemporaryDir gnupg_;
    QTemporaryDir work_;
    MediaServer server_;
    bool ready_ = false;
};
