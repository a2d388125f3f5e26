/*
 * Restyles a parsed document in place, changing formats but not text. Tables are found by
 * descending through the frames from the root, headings by walking the text blocks. It has to run
 * after the content is set, because setting Markdown again replaces the formats.
 */
#include "guidestyle.h"

#include <QBrush>
#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

const QColor kBand(65, 67, 79);
const QColor kRule(170, 166, 158);
const QColor kHeaderShade(230, 227, 220);

void StyleTable(QTextTable *table) {
    QTextTableFormat format = table->format();
    format.setBorderCollapse(true);
    format.setBorder(0.8);
    format.setBorderBrush(kRule);
    format.setBorder(QTextFrameFormat::BorderStyle_Solid);
    format.setCellPadding(4);
    format.setCellSpacing(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // Takes the first row as the header, as Markdown tables have it; Qt repeats it on each page a
    // long table reaches.
    format.setHeaderRowCount(1);
    table->setFormat(format);
    for (int column = 0; column < table->columns(); ++column) {
        QTextTableCell cell = table->cellAt(0, column);
        QTextCharFormat shade = cell.format();
        shade.setBackground(kHeaderShade);
        cell.setFormat(shade);
    }
}

void StyleTables(QTextFrame *frame) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        QTextFrame *child = it.currentFrame();
        // The iterator also stops at plain text blocks, where there is no frame.
        if (!child)
            continue;
        if (auto *table = qobject_cast<QTextTable *>(child))
            StyleTable(table);
        // Descends into tables too, so nested ones are reached.
        StyleTables(child);
    }
}

void StyleHeadings(QTextDocument &doc) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 0)
            continue;
        QTextCursor cursor(block);
        // Starts from the block's own format, because setBlockFormat() replaces it whole and would
        // otherwise drop the heading level.
        QTextBlockFormat spacing = block.blockFormat();
        spacing.setTopMargin(level == 1 ? 4 : 14);
        spacing.setBottomMargin(4);
        cursor.setBlockFormat(spacing);
        cursor.select(QTextCursor::BlockUnderCursor);
        QTextCharFormat colour;
        colour.setForeground(kBand);
        // Merging sets the colour alone and keeps the heading's size and weight.
        cursor.mergeCharFormat(colour);
    }
}

} // namespace

void StyleGuide(QTextDocument &doc) {
    StyleTables(doc.rootFrame());
    StyleHeadings(doc);
}
