#include "fuzzcheck.h"
#include "pageanalysis/urltext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray out = DropRepeatedParameters(text);
    FUZZ_CHECK(out.size() <= text.size());
    // The head (up to the first "?") is always kept.
    const qsizetype q = text.indexOf('?');
    FUZZ_CHECK(q < 0 || out.startsWith(text.left(q + 1)));
    return 0;
}
