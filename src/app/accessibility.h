#pragma once

// Makes the window's own controls readable by screen readers: the validation
// markers read as read-only check boxes named by their row and its state
// ("Address: correct", "Address: missing"), the busy bar as a busy indicator,
// the Donate picture as a button, the status line as a status bar whose
// changes are announced, the lists by their captions, the window as a frame. Idempotent; call
// before the controls are shown.
void InstallAccessibility();

class QString;
class QWidget;

// Tells screen readers that a marker's state (and so its name) changed.
void AnnounceMarkerChange(QWidget *marker);

// Shows text as the status line's accessible name, which announces it to
// screen readers without moving the focus.
void AnnounceStatus(QWidget *statusLine, const QString &text);
