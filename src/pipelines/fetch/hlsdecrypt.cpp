/*
 * Decrypts one complete AES-128-CBC buffer in memory through OpenSSL's EVP calls and returns the
 * plain bytes, or nothing on failure.
 */
#include "pipelines/fetch/hlsdecrypt.h"

#include <openssl/evp.h>

#include <memory>

std::optional<QByteArray> DecryptAes128Cbc(const QByteArray &data, const QByteArray &key,
                                           const QByteArray &iv) {
    // Padding makes even an empty text one block long, so valid data has 16, 32, 48 bytes and so
    // on.
    if (key.size() != 16 || iv.size() != 16 || data.isEmpty() || data.size() % 16 != 0)
        return std::nullopt;
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()),
                           reinterpret_cast<const unsigned char *>(iv.constData())) != 1)
        return std::nullopt;
    QByteArray plain(data.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    int written = 0;
    int last = 0;
    if (EVP_DecryptUpdate(context.get(), out, &written,
                          reinterpret_cast<const unsigned char *>(data.constData()),
                          int(data.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), out + written, &last) != 1)
        return std::nullopt;
    // The padding is cut off: for 32 bytes ending in 5 of padding, the update writes 16 and the
    // final call 11, leaving 27.
    plain.resize(written + last);
    return plain;
}
