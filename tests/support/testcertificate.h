#pragma once

#include <QString>
#include <QTemporaryDir>

// A certificate for 127.0.0.1 and its key, made for the test by
// `openssl req -x509` (an EC key, valid for a day) in a folder of its own,
// gone with the object. Trusted by nothing unless a test says so.
class TestCertificate {
public:
    TestCertificate();
    bool made() const { return !certificateFile.isEmpty(); }
    QString problem; // why it could not be made

    QString certificateFile, keyFile;

private:
    QTemporaryDir dir_;
};
