#pragma once

#include <QtGlobal>

// The peak level of a stretch of 16-bit samples: the largest magnitude, 0 to
// 32768 (a sample of -32768 counts as 32768). Every channel counts alike.
qint32 BlockPeak(const qint16 *samples, qsizetype count);
