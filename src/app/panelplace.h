#pragma once

#include <QByteArray>
#include <QSize>

// Where the user left the downloads panel: the window's size and the
// splitter's state, one of each for the panel beside the form and below it
// (a screen that changes gives the other). Kept in window.ini in the state
// folder; the settings files beside cfg.txt are not touched.
struct PanelPlace {
    QSize size; // invalid: never left there
    QByteArray splitter;
};

PanelPlace ReadPanelPlace(bool beside);
void WritePanelPlace(bool beside, const PanelPlace &place);
