#pragma once

#include <QObject>
#include <QStringList>

class QLineEdit;
class QMimeData;
class QWidget;

// Addresses handed to the window from outside it (a second start, a dropped
// link, a paste of several lines) are untrusted: only http and https
// addresses pass, without credentials, each at most kMaxAddressLength long
// and at most kMaxHandedAddresses at a time.
constexpr int kMaxHandedAddresses = 100;
constexpr int kMaxAddressLength = 4096;

struct HandedAddresses {
    QStringList addresses; // in the order given, each once
    int refused = 0;       // candidates that are no web address
    int over = 0;          // web addresses beyond the bound, left out
};

// Each candidate is one address (a command line's arguments).
HandedAddresses AddressesIn(const QStringList &candidates);
// One address a line (a paste, text/plain).
HandedAddresses AddressesInText(const QString &text);
// A drop's links (text/uri-list), else its text.
HandedAddresses AddressesInMime(const QMimeData *data);

// What the status line says after several addresses went to the downloads.
QString QueuedStatus(const HandedAddresses &handed);

// Takes the links dropped on the window and the pastes of several addresses
// into the address field, and hands them on with handed(): the window checks
// one and queues several.
class AddressIntake : public QObject {
    Q_OBJECT
public:
    AddressIntake(QWidget *window, QLineEdit *field);

signals:
    void handed(const HandedAddresses &addresses);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A paste of several addresses is taken; one or none pastes as usual.
    bool takePaste(const QString &text);
    void showFieldMenu(const QPoint &globalPos);

    QWidget *window_;
    QLineEdit *field_;
};
