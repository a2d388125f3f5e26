#include "checkwait.h"
#include "core/reporter.h"
#include "sitefixture.h"
#include "testreporter.h"

// A check that finds nothing says which of its two endings it was: a page
// refused as no watch page (the one the window has a notice for), or a page
// that lists no video; a Cancel is neither.
TEST_F(SiteTest, ACheckEndsWithTheKindOfItsCause) {
    site.addPage("/long", QByteArray(100, 'x'));
    site.addPage("/short", QByteArray(99, 'x'));
    struct Refusals : TestReporter {
        QList<CauseKind> failures;
        void showFailure(CauseKind kind) override { failures << kind; }
    } r;
    PageCheck y;
    y.reporter = &r;
    const struct {
        const char *path;
        CauseKind kind;
        QList<CauseKind> notices;
    } cases[] = {
        {"/long", CauseKind::UnsupportedPage, {CauseKind::UnsupportedPage}},
        {"/short", CauseKind::NoVideo, {}},
        {"/missing", CauseKind::NoVideo, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // Emptied to a list without storage: Qt 6.4 compares two empty lists
        // of which one keeps its storage through memcmp with a null pointer.
        r.failures = {};
        const CheckResult result = RunCheck(y, QString::fromUtf8(url(c.path)));
        EXPECT_EQ(result.status, CheckStatus::NotFound);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(r.failures, c.notices);
    }
    EXPECT_TRUE(r.messages.isEmpty()); // the kind, never a text to rewrite

    std::optional<CheckResult> end;
    QObject::connect(&y, &PageCheck::finished, [&](const CheckResult &e) { end = e; });
    ASSERT_TRUE(y.start(QString::fromUtf8(url("/long"))));
    y.cancel();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->kind, CauseKind::Cancelled);
}
