#include "fuzzcheck.h"
#include "pageanalysis/streammap.h"

#include <QHash>

// The stream map with a pure reachability predicate in place of the network.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray page(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList labels;
    QByteArrayList urls;
    const bool found =
        AnalyzeStreamMap(page, labels, urls, {"xy=", "", "id="},
                         EachAddress([](const QByteArray &a) { return qHash(a) % 3 != 0; }));
    FUZZ_CHECK(labels.size() == urls.size());
    FUZZ_CHECK(found == !urls.isEmpty());
    FUZZ_CHECK(urls.size() <= 15);
    for (const QByteArray &u : urls)
        FUZZ_CHECK(u.contains("&title=DMS&signature")); // an empty value loses its "="
    return 0;
}
