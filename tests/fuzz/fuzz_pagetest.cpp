#include "fuzzcheck.h"
#include "pageanalysis/pagetest.h"

#include <QRegularExpression>

// The linear page test must agree with the pattern it stands for.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray page(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool watch = PassesPageTest(page);
    if (size >= 100 && size <= ReferenceLimit) {
        static const QRegularExpression pattern(
            QStringLiteral("(http:\\/\\/|www|http:\\/\\/www)\\.youtube.com.*(&|\\/)watch\\?v=.+"),
            QRegularExpression::CaseInsensitiveOption |
                QRegularExpression::DotMatchesEverythingOption);
        FUZZ_CHECK(pattern.match(QString::fromLatin1(page)).hasMatch() == watch);
    }
    UrlParts parts = SplitUrl(page);
    const QUrl address = FetchAddress(parts);
    FUZZ_CHECK(address.isEmpty() || address.scheme() == QLatin1String("http") ||
               address.scheme() == QLatin1String("https"));
    return 0;
}
