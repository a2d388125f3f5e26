#pragma once

#include <QByteArray>

#include <optional>

// An HLS segment of METHOD=AES-128: AES-128 in CBC mode with PKCS#7 padding
// (RFC 8216 4.3.2.4). Nothing when the key or IV is not 16 bytes, the data
// not whole blocks, or the padding wrong (a wrong key shows so).
std::optional<QByteArray> DecryptAes128Cbc(const QByteArray &data, const QByteArray &key,
                                           const QByteArray &iv);
