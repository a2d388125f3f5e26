// Every text of the window against its ground, at 4.5:1 or better (WCAG's
// measure), under the desktop's light palette and under a dark one: the
// window keeps its own light palette whole, popups included.
#include "app/windowpalette.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTest>

#include <cmath>

namespace {

double Luminance(const QColor &c) {
    const auto linear = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double Contrast(const QColor &a, const QColor &b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a caption is drawn on: the face of the nearest part that paints one.
QColor Ground(const QWidget *widget, QPalette::ColorGroup group) {
    const QWidget *at = widget;
    while (at && !at->autoFillBackground() && !at->isWindow())
        at = at->parentWidget();
    return (at ? at : widget)->palette().color(group, QPalette::Window);
}

struct Pair {
    QString what;
    QColor text, ground;
};

// The text and ground colours of every control that shows text.
QList<Pair> TextsOf(const QWidget &window) {
    QList<Pair> pairs;
    QList<QWidget *> widgets = window.findChildren<QWidget *>();
    for (QComboBox *box : window.findChildren<QComboBox *>())
        widgets << box->view(); // its popup, a window of its own
    for (QWidget *w : widgets) {
        const QPalette::ColorGroup group = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
        const QPalette p = w->palette();
        const QString name = QString::fromLatin1(w->metaObject()->className()) + ' ' +
                             w->objectName() + (w->isEnabled() ? "" : " (disabled)");
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty())
            pairs << Pair{name, p.color(group, QPalette::WindowText), Ground(w, group)};
        else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QGroupBox *>(w))
            pairs << Pair{name, p.color(group, QPalette::WindowText), Ground(w, group)};
        else if (qobject_cast<QPushButton *>(w) || qobject_cast<QHeaderView *>(w))
            pairs << Pair{name, p.color(group, QPalette::ButtonText),
                          p.color(group, QPalette::Button)};
        else if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractItemView *>(w) ||
                 qobject_cast<QPlainTextEdit *>(w)) {
            pairs << Pair{name, p.color(group, QPalette::Text), p.color(group, QPalette::Base)};
            pairs << Pair{name + " selected", p.color(group, QPalette::HighlightedText),
                          p.color(group, QPalette::Highlight)};
        }
    }
    return pairs;
}

} // namespace

TEST_F(WindowTest, EveryTextReadsOnItsGroundUnderALightAndADarkDesktop) {
    const QPalette before = QApplication::palette();
    QPalette dark(QColor(53, 53, 53), QColor(42, 42, 42));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    for (const bool darkDesktop : {false, true}) {
        SCOPED_TRACE(darkDesktop ? "dark desktop" : "light desktop");
        QApplication::setPalette(darkDesktop ? dark : before);
        auto w = start();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // Both option groups seen, one of them disabled, and Download off and on.
        for (const int kind : {0, 1}) {
            control<QComboBox>(*w, "kindList")->setCurrentIndex(kind);
            for (const bool download : {false, true}) {
                control<QPushButton>(*w, "downloadButton")->setEnabled(download);
                const QList<Pair> pairs = TextsOf(*w);
                EXPECT_GT(pairs.size(), 40);
                for (const Pair &pair : pairs)
                    EXPECT_GE(Contrast(pair.text, pair.ground), 4.5)
                        << pair.what.toStdString() << " " << pair.text.name().toStdString()
                        << " on " << pair.ground.name().toStdString();
            }
        }
        // The popup of a list is as light as the list.
        EXPECT_EQ(control<QComboBox>(*w, "qualityList")->view()->palette().color(QPalette::Base),
                  QColor(Qt::white));
    }
    QApplication::setPalette(before);
    // The status line's colours on the face: black, the maroon of a file
    // placed elsewhere, the red of an error.
    for (const QColor &status : {QColor(Qt::black), QColor(128, 0, 0), kErrorRed})
        EXPECT_GE(Contrast(status, kFace), 4.5) << status.name().toStdString();
}
