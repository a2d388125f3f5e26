#pragma once

#include <QString>
#include <QStringList>

// Which of a freshly checked page's qualities an item downloads: the one of
// its label (exactly, then ignoring case); an entry of a playlist that lacks
// it takes its nearest lower height (the same container first), else the
// lowest height above it; an empty label takes the first. -1 when nothing
// fits. *note says what was taken instead, for the item's log.
int FindQuality(const QStringList &labels, const QString &wanted, QString *note);
