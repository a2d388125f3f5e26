#include "app/accessibility.h"

#include "app/clicklabel.h"
#include "controls/busybar.h"
#include "controls/validationmarker.h"

#include <QAccessibleWidget>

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
        return widget()->accessibleName() + QStringLiteral(": ") +
               (marker()->isOn() ? QStringLiteral("correct") : QStringLiteral("missing"));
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

QAccessibleInterface *Factory(const QString &className, QObject *object) {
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

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}
