#include "media/audiolevel.h"

#include <cstdlib>

qint32 BlockPeak(const qint16 *samples, qsizetype count) {
    qint32 peak = 0;
    for (qsizetype i = 0; i < count; ++i)
        peak = qMax(peak, std::abs(qint32(samples[i])));
    return peak;
}
