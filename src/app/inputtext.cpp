/*
 * Turns text typed or pasted into the form into an address to check or an absolute folder, and
 * puts a refused folder's cause into words; the window passes FolderProblem what ResolvedFolder
 * returned.
 */
#include "app/inputtext.h"

#include "core/fileutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <exception>

QString AddressAsPasted(const QString &text) {
    const QString address = text.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    static const QRegularExpression blank(QStringLiteral("\\s"));
    if (address.isEmpty() || scheme.match(address).hasMatch() || address.contains(blank))
        return address;
    return QStringLiteral("https://") + address;
}

QString ResolvedFolder(const QString &text) {
    const QString folder = text.trimmed();
    // Empty stays empty instead of becoming the home folder, so that FolderProblem can report it.
    if (folder.isEmpty() || folder.startsWith(QLatin1Char('/')))
        return folder;
    const QString home = QDir::homePath();
    if (folder == QLatin1String("~"))
        return home;
    // mid(1) drops only the "~": with home /home/u, "~/Videos" gives "/home/u/Videos".
    if (folder.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(home + folder.mid(1));
    return QDir::cleanPath(home + QLatin1Char('/') + folder);
}

QString FolderProblem(const QString &folder) {
    if (folder.isEmpty())
        return QCoreApplication::translate("InputText", "No download folder is given.");
    try {
        CheckTargetFolder(folder);
    } catch (const std::exception &error) {
        QString cause = QString::fromUtf8(error.what());
        cause[0] = cause[0].toUpper();
        return cause + QLatin1Char('.');
    }
    return {};
}
