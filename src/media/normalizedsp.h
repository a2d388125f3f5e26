#pragma once

#include <QtGlobal>

// The gain of the normaliser: every 16-bit sample of the block (interleaved,
// all channels alike) becomes sample x 32767 / Peak, truncated toward zero, so
// that a sample at the peak level becomes +-32767. lengthInBytes counts bytes;
// a trailing odd byte is left alone. A Peak of 0 (silence) leaves the block
// unchanged.
void NormalizeDSP(qint16 *samples, qsizetype lengthInBytes, qint32 Peak);
