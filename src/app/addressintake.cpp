#include "app/addressintake.h"

#include "app/inputtext.h"
#include "core/userinfo.h"
#include "pageanalysis/ytdlpstream.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace {

// The address a candidate names, without its credentials; empty when it
// names none we fetch.
QString WebAddressOf(const QString &candidate) {
    const QString text = AddressAsPasted(candidate);
    // A blank or a control character inside is no address, and must not
    // reach a line of the single-instance channel.
    static const QRegularExpression unfit(QStringLiteral("[\\s\\x00-\\x1f\\x7f]"));
    if (text.isEmpty() || text.size() > kMaxAddressLength || text.contains(unfit))
        return {};
    if (!IsWebAddress(QUrl(text, QUrl::StrictMode)))
        return {};
    return WithoutUserInfo(text);
}

} // namespace

HandedAddresses AddressesIn(const QStringList &candidates) {
    HandedAddresses handed;
    QSet<QString> seen;
    for (const QString &candidate : candidates) {
        if (candidate.trimmed().isEmpty())
            continue;
        const QString address = WebAddressOf(candidate);
        if (address.isEmpty())
            ++handed.refused;
        else if (seen.contains(address))
            continue;
        else if (handed.addresses.size() >= kMaxHandedAddresses)
            ++handed.over;
        else {
            seen.insert(address);
            handed.addresses << address;
        }
    }
    return handed;
}

HandedAddresses AddressesInText(const QString &text) {
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n]+"));
    return AddressesIn(text.split(lineBreak, Qt::SkipEmptyParts));
}

HandedAddresses AddressesInMime(const QMimeData *data) {
    if (!data)
        return {};
    if (data->hasUrls()) {
        QStringList links;
        for (const QUrl &url : data->urls())
            links << url.toString(QUrl::FullyEncoded);
        return AddressesIn(links);
    }
    return data->hasText() ? AddressesInText(data->text()) : HandedAddresses{};
}

QString QueuedStatus(const HandedAddresses &handed) {
    QString text =
        QCoreApplication::translate("AddressIntake", "STATUS: %n addresses added to the downloads",
                                    "", int(handed.addresses.size()));
    if (handed.over > 0)
        text += QCoreApplication::translate(
                    "AddressIntake", "; %n more left out (at most %1 at a time)", "", handed.over)
                    .arg(kMaxHandedAddresses);
    if (handed.refused > 0)
        text += QCoreApplication::translate("AddressIntake", "; %n not an http or https address",
                                            "", handed.refused);
    return text;
}

AddressIntake::AddressIntake(QWidget *window, QLineEdit *field)
    : QObject(window), window_(window), field_(field) {
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
    // The field takes drops of its own (it inserts their text): a link
    // dropped there is a link dropped on the window.
    field_->installEventFilter(this);
}

bool AddressIntake::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Anything else dropped on the field is its own text to insert.
        if (AddressesInMime(drag->mimeData()).addresses.isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const HandedAddresses dropped = AddressesInMime(drop->mimeData());
        if (dropped.addresses.isEmpty())
            return false;
        drop->acceptProposedAction();
        emit handed(dropped);
        return true;
    }
    case QEvent::KeyPress:
        if (watched == field_ && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
            return takePaste(QGuiApplication::clipboard()->text());
        break;
    case QEvent::MouseButtonRelease:
        // X11's middle click pastes the selection.
        if (watched == field_ && static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection())
            return takePaste(QGuiApplication::clipboard()->text(QClipboard::Selection));
        break;
    case QEvent::ContextMenu:
        if (watched == field_) {
            showFieldMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

bool AddressIntake::takePaste(const QString &text) {
    const HandedAddresses pasted = AddressesInText(text);
    if (pasted.addresses.size() < 2)
        return false;
    emit handed(pasted);
    return true;
}

void AddressIntake::showFieldMenu(const QPoint &globalPos) {
    // The field's own menu, whose Paste takes several addresses as the keys do.
    QMenu *menu = field_->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Its Paste is named "edit-paste" in newer Qt; in older ones only its
    // shortcut, after the tab of its text, says which it is.
    const QString shortcut =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction *action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste") &&
            !action->text().endsWith(shortcut))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this] {
            if (!takePaste(QGuiApplication::clipboard()->text()))
                field_->paste();
        });
    }
    menu->popup(globalPos);
}
