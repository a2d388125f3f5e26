#include "fuzzcheck.h"
#include "pageanalysis/streammap.h"

#include <QHash>
#include <QSet>

// The check's two steps on the page bytes, as PageCheck runs them, with a
// pure answer in place of each reachability test.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray page(reinterpret_cast<const char *>(data), qsizetype(size));
    const StreamTests tests = PlanStreamTests(page, {"xy=", "", "id="});

    // At most kMaxTests distinct addresses, each one a candidate's.
    FUZZ_CHECK(tests.addresses.size() <= kMaxTests);
    FUZZ_CHECK(tests.untested >= 0);
    FUZZ_CHECK(tests.untested == 0 || tests.addresses.size() == kMaxTests);
    QSet<QByteArray> offered;
    for (const StreamCandidate &c : tests.candidates) {
        FUZZ_CHECK(c.format && c.format->slot >= 1 && c.format->slot <= SlotCount);
        FUZZ_CHECK(c.tested.startsWith(c.listed));
        offered.insert(c.tested);
    }
    const QSet<QByteArray> asked(tests.addresses.begin(), tests.addresses.end());
    FUZZ_CHECK(asked.size() == tests.addresses.size());
    FUZZ_CHECK(asked.size() + tests.untested == offered.size());
    FUZZ_CHECK(offered.contains(asked));

    QList<bool> answers;
    for (const QByteArray &a : tests.addresses)
        answers.append(qHash(a) % 3 != 0);
    QList<Quality> qualities;
    const bool found = ListAnswered(tests, answers, qualities);
    FUZZ_CHECK(found == !qualities.isEmpty());
    FUZZ_CHECK(qualities.size() <= SlotCount);
    for (const Quality &q : qualities) {
        FUZZ_CHECK(q.url.contains("&title=DMS&signature")); // an empty value loses its "="
        FUZZ_CHECK(!q.extension().isEmpty());
    }
    return 0;
}
