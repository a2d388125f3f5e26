#pragma once

#include <QString>
#include <QStringList>

// The temporary files of one job, removed together with what a transfer left
// beside them (".part") whatever the ending, at the latest when the owner goes.
class JobTemporaries {
public:
    JobTemporaries() = default;
    JobTemporaries(const JobTemporaries &) = delete;
    JobTemporaries &operator=(const JobTemporaries &) = delete;
    ~JobTemporaries() { removeAll(); }

    // A new name made exclusively in folder (NewTempIn), owned from now on.
    // Throws JobError as NewTempIn does.
    QString make(const QString &folder, const QString &stem, const QString &ext);
    void add(const QString &path) { paths_ << path; }
    void removeAll();

private:
    QStringList paths_;
};
