/*
 * Runs openssl once in the constructor to write a key and a self-signed certificate into the
 * object's temporary folder, waiting up to 30 seconds for it.
 */
#include "testcertificate.h"

#include <QFile>
#include <QProcess>

TestCertificate::TestCertificate() {
    const QString cert = dir_.filePath(QStringLiteral("proxy.crt"));
    const QString key = dir_.filePath(QStringLiteral("proxy.key"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0 || !QFile::exists(cert)) {
        problem = QStringLiteral("openssl req -x509 failed: ") +
                  QString::fromLocal8Bit(openssl.readAllStandardError()) + openssl.errorString();
        return;
    }
    // The paths are set only on success: made() looks at certificateFile, which stays empty after
    // a failure.
    certificateFile = cert;
    keyFile = key;
}
