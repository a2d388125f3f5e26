#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// What a yt-dlp release offers and how its files are checked.

// The three files an update takes from a release: the platform-independent
// zip program (it runs with the system's python3), the SHA-256 sums of the
// release's files and the sums' detached OpenPGP signature.
struct YtdlpRelease {
    QString tag; // the release's version, "2024.12.13"
    QUrl program;
    QUrl sums;
    QUrl signature;
};

inline constexpr char kYtdlpAsset[] = "yt-dlp";
inline constexpr char kYtdlpSumsAsset[] = "SHA2-256SUMS";
inline constexpr char kYtdlpSignatureAsset[] = "SHA2-256SUMS.sig";

// yt-dlp's latest release on GitHub, or TAVRIX_YTDLP_RELEASES (for tests).
QUrl YtdlpReleasesAddress();

// Reads GitHub's latest-release answer: "tag_name", and "assets" each with
// "name" and "browser_download_url". False with *cause when an asset is
// missing or an address is not http or https.
bool ReadYtdlpRelease(const QByteArray &json, YtdlpRelease *release, QString *cause);

// The SHA-256 (lower-case hex) that sums name for the file name; empty when
// they name none. Lines as sha256sum writes them: "<hex>  <name>" or
// "<hex> *<name>".
QByteArray SumFor(const QByteArray &sums, const QString &name);

// The OpenPGP key a release must be signed with: TAVRIX_YTDLP_KEYRING's
// file (for tests; binary or armored) or yt-dlp's release key shipped with
// Tavrix; binary, as gpgv reads a keyring. Empty with *cause when it cannot
// be read.
QByteArray TrustedYtdlpKey(QString *cause);

// Binary OpenPGP data from an armored block ("-----BEGIN PGP ..."); other
// bytes are returned as they are. Empty when the armor is damaged.
QByteArray Dearmored(const QByteArray &bytes);

// Checks the detached signature of data with gpgv against key alone.
// True when it is good; else *cause says why in words.
bool VerifyYtdlpSignature(const QByteArray &data, const QByteArray &signature,
                          const QByteArray &key, QString *cause);
