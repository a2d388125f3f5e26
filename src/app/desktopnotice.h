#pragma once

#include <QString>

// A desktop notification through the freedesktop notification service on the
// session bus. Sent without waiting for an answer; nothing happens when there
// is no session bus or no service answers.
void NotifyDesktop(const QString &summary);
