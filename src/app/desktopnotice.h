#pragma once

#include <QString>

// A desktop notification through the freedesktop notification service on the
// session bus, named by our desktop entry so that the desktop shows our icon
// and groups it with the window. Sent without waiting for an answer; nothing
// happens when there is no session bus or no service answers.
void NotifyDesktop(const QString &summary, const QString &body = QString());

// The progress of the downloads on the dock or task bar (the
// com.canonical.Unity.LauncherEntry signal KDE's and GNOME's docks read):
// progress from 0 to 1 and the downloads still to end, shown while visible.
void ShowLauncherProgress(double progress, int count, bool visible);
