#include "app/boxtext.h"

#include <QAbstractTextDocumentLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextBrowser>
#include <QTextOption>

namespace {

// The box's text in a read-only browser that breaks lines at a blank where
// it can and anywhere where it must, sized to what it shows.
QTextBrowser *WrappingText(QWidget *parent, const QString &text, const QFont &font, int maxWidth) {
    auto *view = new QTextBrowser(parent);
    view->setObjectName(QStringLiteral("noticeText"));
    view->setFont(font);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setOpenLinks(false);
    // On the box's face, as its label was.
    view->viewport()->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    QTextDocument *document = view->document();
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    document->setDocumentMargin(0);
    view->setPlainText(text);
    // As wide as the longest line, up to maxWidth; as tall as the lines it takes.
    document->setTextWidth(-1);
    const int natural = int(document->idealWidth()) + 2;
    const int width = qMin(natural, maxWidth);
    document->setTextWidth(width);
    view->setFixedSize(width, int(document->size().height()) + 2);
    return view;
}

} // namespace

void SetBoxText(QMessageBox &box, const QString &text, int maxWidth) {
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    const int at = label && grid ? grid->indexOf(label) : -1;
    if (at < 0)
        return; // a box laid out otherwise keeps its label
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    label->hide();
    label->setFixedSize(0, 0);
    QTextBrowser *view = WrappingText(&box, text, label->font(), maxWidth);
    grid->addWidget(view, row, column, rows, columns, Qt::AlignLeft | Qt::AlignTop);
    // The text first, as the label was: a reader hears it, Tab leaves it.
    view->setTabChangesFocus(true);
}

int BoxTextWidth(const QWidget *window) {
    const QScreen *screen = window ? window->screen() : nullptr;
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    return qMax(area.width() / 2, 480);
}
