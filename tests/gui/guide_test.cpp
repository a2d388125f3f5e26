#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The guide the build made beside the program, where Help opens it.
TEST(UsersGuide, IsARealPdfWithSeveralPagesAndPictures) {
    QFile guide(QStringLiteral(TAVRIX_BINARY_DIR "/src/app/Tavrix_Users_Guide.pdf"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly)) << "build the users_guide target first";
    const QByteArray pdf = guide.readAll();

    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("/Type /Pages\\s.*?/Count (\\d+)"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(QString::fromLatin1(pdf));
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_GT(pages.captured(1).toInt(), 1);
    // The logo and the screenshots of the window.
    EXPECT_GE(pdf.count("/Subtype /Image"), 4);
}

} // namespace
