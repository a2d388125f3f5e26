#include "fuzzcheck.h"
#include "pageanalysis/urltext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray candidate = SignatureCutAddress(text);
    // Empty, or a beginning of the address that holds the marker.
    FUZZ_CHECK(candidate.isEmpty() ||
               (text.startsWith(candidate) && candidate.contains("&title=DMS&signature=")));
    return 0;
}
