#include "fuzzcheck.h"
#include "pageanalysis/streammap.h"

#include <QHash>

// The stream map with a pure reachability predicate in place of the network.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray page(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<Quality> qualities;
    const bool found =
        AnalyzeStreamMap(page, qualities, {"xy=", "", "id="},
                         EachAddress([](const QByteArray &a) { return qHash(a) % 3 != 0; }));
    FUZZ_CHECK(found == !qualities.isEmpty());
    FUZZ_CHECK(qualities.size() <= 15);
    for (const Quality &q : qualities) {
        FUZZ_CHECK(q.url.contains("&title=DMS&signature")); // an empty value loses its "="
        FUZZ_CHECK(!q.extension().isEmpty());
    }
    return 0;
}
