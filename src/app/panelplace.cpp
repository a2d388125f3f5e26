/*
 * Saves and restores the downloads panel's place in an ini file, with one group per layout so that
 * neither overwrites the other's values.
 */
#include "app/panelplace.h"

#include "core/statefolder.h"

#include <QSettings>

namespace {

QString Group(bool beside) {
    return beside ? QStringLiteral("beside") : QStringLiteral("below");
}

QString File() {
    return StateFolder() + QStringLiteral("window.ini");
}

} // namespace

PanelPlace ReadPanelPlace(bool beside) {
    QSettings file(File(), QSettings::IniFormat);
    file.beginGroup(Group(beside));
    PanelPlace place;
    // A missing key gives an invalid QSize here and an empty array below, so a first run needs no
    // case of its own.
    place.size = file.value(QStringLiteral("size")).toSize();
    place.splitter = file.value(QStringLiteral("splitter")).toByteArray();
    // A size of no window stands for none.
    if (place.size.width() <= 0 || place.size.height() <= 0)
        place.size = QSize();
    return place;
}

void WritePanelPlace(bool beside, const PanelPlace &place) {
    QSettings file(File(), QSettings::IniFormat);
    file.beginGroup(Group(beside));
    file.setValue(QStringLiteral("size"), place.size);
    file.setValue(QStringLiteral("splitter"), place.splitter);
}
