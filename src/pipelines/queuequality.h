#pragma once

#include "core/quality.h"

#include <QList>
#include <QString>

// Which of a freshly checked page's qualities a download takes: the one
// with the wished label (exactly, then ignoring case); digits alone typed
// take the quality of that index (as tavrix-cli's --quality takes it).
// Lacking it, the nearest lower height (the same container first), else the
// lowest height above it; the page's own order breaks ties. An empty wish
// takes the first. -1 when nothing fits: a wish without a height ("Medium",
// sound only) that is not listed, or a page whose qualities have no height.
// *note says what was taken instead, for the download's log.
int PickQuality(const QList<Quality> &listed, const QualityWish &wish, QString *note);
