#include "fuzzcheck.h"
#include "pageanalysis/urltext.h"

// The first lines are the removal list, the last line the address.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArrayList lines = input.split('\n');
    const QByteArray text = lines.takeLast();
    const QByteArray out = RemoveListedParameters(text, lines.mid(0, 21));
    FUZZ_CHECK(out.size() <= text.size());
    return 0;
}
