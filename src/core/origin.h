#pragma once

#include <QUrl>

// True when a and b share scheme, host (in any case) and port (the scheme's
// default when none is given): what may see the other's cookies and headers.
bool SameOrigin(const QUrl &a, const QUrl &b);
