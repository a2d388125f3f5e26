#include "fuzzcheck.h"
#include "pageanalysis/bytetext.h"
#include "pageanalysis/urltext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray decoded = DecodeStreamUrl(text);
    FUZZ_CHECK(decoded.size() <= text.size());
    FUZZ_CHECK(decoded.count('\0') <= text.count('\0')); // an escape never makes a NUL
    FUZZ_CHECK(PercentDecode(text).size() <= text.size());
    return 0;
}
