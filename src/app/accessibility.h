#pragma once

// Makes the window's own controls readable by screen readers: the validation
// markers read as check boxes named by their row and its state ("Address:
// correct", "Address: missing"), the busy bar as a busy indicator, the Donate
// picture as a button. Idempotent; call before the controls are shown.
void InstallAccessibility();

class QWidget;

// Tells screen readers that a marker's state (and so its name) changed.
void AnnounceMarkerChange(QWidget *marker);
