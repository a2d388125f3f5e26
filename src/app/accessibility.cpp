#include "app/accessibility.h"

#include "app/clicklabel.h"
#include "controls/busybar.h"
#include "controls/validationmarker.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

namespace {

// A marker: checked when its row is valid. Its name says the row and the
// state, so a screen reader that reads names only still tells the user.
class MarkerAccessible : public QAccessibleWidget {
public:
    explicit MarkerAccessible(ValidationMarker *marker)
        : QAccessibleWidget(marker, QAccessible::CheckBox) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        return marker()->isOn() ? QCoreApplication::translate("Accessibility", "%1: correct")
                                      .arg(widget()->accessibleName())
                                : QCoreApplication::translate("Accessibility", "%1: missing")
                                      .arg(widget()->accessibleName());
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = marker()->isOn();
        s.readOnly = true; // the window sets it; a click does not make a row valid
        return s;
    }

private:
    ValidationMarker *marker() const { return static_cast<ValidationMarker *>(widget()); }
};

// The busy bar: busy while a check runs.
class BusyAccessible : public QAccessibleWidget {
public:
    explicit BusyAccessible(BusyBar *bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.busy = static_cast<BusyBar *>(widget())->isAnimating();
        return s;
    }
};

// The Donate picture: a button whose press is a click.
class PictureButtonAccessible : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(ClickLabel *picture)
        : QAccessibleWidget(picture, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override {
        if (action == pressAction())
            emit static_cast<ClickLabel *>(widget())->clicked();
    }
};

// The status line: a status bar named by its whole text (the label may show
// it shortened).
class StatusAccessible : public QAccessibleWidget {
public:
    explicit StatusAccessible(QWidget *label) : QAccessibleWidget(label, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
};

// A list named by its caption; its entry is its value. Its children are the
// open list and, when it takes typing, its edit field, as Qt's own.
class CaptionedListAccessible : public QAccessibleWidget {
public:
    explicit CaptionedListAccessible(QComboBox *list)
        : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName();
        case QAccessible::Value:
            return list()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = list()->view()->isVisible();
        s.editable = list()->isEditable();
        return s;
    }
    int childCount() const override { return list()->lineEdit() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(list()->view());
        if (index == 1 && list()->lineEdit())
            return QAccessible::queryAccessibleInterface(list()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        if (child->object() == list()->view())
            return 0;
        if (list()->lineEdit() && child->object() == list()->lineEdit())
            return 1;
        return -1;
    }
    QStringList actionNames() const override { return {showMenuAction()}; }
    void doAction(const QString &action) override {
        if (action != showMenuAction())
            return;
        if (list()->view()->isVisible())
            list()->hidePopup();
        else
            list()->showPopup();
    }

private:
    QComboBox *list() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *Factory(const QString &className, QObject *object) {
    if (className == QLatin1String("MainWindow"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    if (className == QLatin1String("StatusLine"))
        return new StatusAccessible(static_cast<QWidget *>(object));
    if (className == QLatin1String("CaptionedList"))
        return new CaptionedListAccessible(static_cast<QComboBox *>(object));
    if (className == QLatin1String("ValidationMarker"))
        return new MarkerAccessible(static_cast<ValidationMarker *>(object));
    if (className == QLatin1String("BusyBar"))
        return new BusyAccessible(static_cast<BusyBar *>(object));
    if (className == QLatin1String("ClickLabel"))
        return new PictureButtonAccessible(static_cast<ClickLabel *>(object));
    return nullptr;
}

} // namespace

void AnnounceMarkerChange(QWidget *marker) {
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent state(marker, changed);
    QAccessible::updateAccessibility(&state);
    QAccessibleEvent name(marker, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
}

void AnnounceStatus(QWidget *statusLine, const QString &text) {
    // Setting the name sends the change to screen readers.
    statusLine->setAccessibleName(text);
}

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}
