#include "guidedocument.h"

#include "guidestyle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <algorithm>

namespace {

constexpr int kResolution = 300; // dots per inch of the PDF
// print() lays the text out 2 cm inside the writer's margins, so the writer
// itself keeps only a thin edge.
constexpr double kEdgeMm = 2;
constexpr double kPrintMarginMm = 20;
constexpr double kScreenDpi = 96; // the unit of image sizes in a text document

// Loads every image the text refers to into the document and caps its shown
// width at `maxWidth` (in screen pixels), keeping the aspect ratio.
bool PlaceImages(QTextDocument &doc, const QDir &base, double maxWidth, QString *error) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QString path = base.filePath(format.name());
            QImage image(path);
            if (image.isNull()) {
                *error = QStringLiteral("cannot load image %1").arg(path);
                return false;
            }
            doc.addResource(QTextDocument::ImageResource, QUrl(format.name()), image);
            // Pictures are shown at their screen size, or smaller when wider
            // than the text.
            const double width = std::min<double>(image.width(), maxWidth);
            format.setWidth(width);
            format.setHeight(width * image.height() / image.width());
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    return true;
}

} // namespace

bool WriteGuidePdf(const QString &source, const QString &pdfPath, QString *error) {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(source);
        return false;
    }
    QPdfWriter writer(pdfPath);
    writer.setResolution(kResolution);
    writer.setTitle(QStringLiteral("Tavrix User's Guide"));
    writer.setCreator(QStringLiteral("Tavrix"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kEdgeMm, kEdgeMm, kEdgeMm, kEdgeMm),
                                     QPageLayout::Millimeter));

    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    doc.setMarkdown(QString::fromUtf8(file.readAll()));
    StyleGuide(doc);

    // print() paginates a copy of the document on the writer's pages, inside
    // its margins, and numbers the pages.
    const double textWidthMm =
        writer.pageLayout().paintRect(QPageLayout::Millimeter).width() - 2 * kPrintMarginMm;
    if (!PlaceImages(doc, QFileInfo(source).absoluteDir(), textWidthMm / 25.4 * kScreenDpi, error))
        return false;
    doc.print(&writer);
    return true;
}
