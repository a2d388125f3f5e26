/*
 * Compares two URLs by scheme, host and effective port.
 */
#include "core/origin.h"

namespace {

// An https URL without a port equals one that spells out 443.
int portOf(const QUrl &url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

bool SameOrigin(const QUrl &a, const QUrl &b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           portOf(a) == portOf(b);
}
