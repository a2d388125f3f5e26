#include "media/normalizedsp.h"

void NormalizeDSP(qint16 *samples, qsizetype lengthInBytes, qint32 Peak) {
    if (Peak <= 0)
        return;
    const double peak = Peak;
    const qsizetype count = lengthInBytes / qsizetype(sizeof(qint16));
    for (qsizetype i = 0; i < count; ++i) {
        // The product fits in 32 bits (|sample| <= 32768). A double quotient of
        // two such integers never rounds across an integer, so truncating it
        // gives exactly the truncated true quotient.
        const qint32 product = qint32(samples[i]) * 32767;
        samples[i] = qint16(qint32(product / peak));
    }
}
