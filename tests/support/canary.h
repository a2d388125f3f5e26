#pragma once

#include <QString>
#include <QStringList>

// A folder outside every folder the program uses, holding what a program
// that follows a planted link would change: a numbered subfolder (like a
// partial folder), files named like partial downloads, modes other than
// 0700. A link to it is planted in the state folder; afterwards everything
// in it must be as it was.
class Canary {
public:
    // Made afresh at path.
    explicit Canary(const QString &path);

    const QString &path() const { return path_; }
    // Empty when the folder, its content and its modes are as made; else
    // what changed, one line each.
    QString changes() const;

private:
    QStringList snapshot() const;

    QString path_;
    QStringList made_;
};
