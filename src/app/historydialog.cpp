/*
 * Builds the history window and ties a search field, a list and four buttons to the model. Typing
 * filters the loaded rows through the proxy at once and, after a pause, restarts the model's
 * reading with the same text. The actions take the list's current row and read what they need
 * through the model's roles, so they work on proxy indexes without mapping them. Forget and
 * refresh finish later: one stores a row, the other an id, and the model's forgotten and
 * pageLoaded signals use them to restore the selection.
 */
#include "app/historydialog.h"

#include "app/historymodel.h"
#include "app/showinfolder.h"
#include "pipelines/formattable.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace {

template <typename W> W *Named(W *widget, const char *name, const QString &accessible) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessible);
    return widget;
}

} // namespace

// The table texts are trimmed before the comparison but text is not, so blanks around it prevent a
// match. Video rows are tried first: a text found in both tables gives the video row.
std::optional<std::pair<DownloadKind, int>> FormatRowOfText(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    for (int row = 0; row < kVideoRowCount; ++row)
        if (QString::fromUtf8(VideoRow(row).itemText).trimmed() == text)
            return std::pair{DownloadKind::Video, row};
    for (int row = 0; row < kAudioRowCount; ++row)
        if (QString::fromUtf8(AudioRow(row).itemText).trimmed() == text)
            return std::pair{DownloadKind::Audio, row};
    return std::nullopt;
}

HistoryDialog::HistoryDialog(const QString &databasePath, QWidget *parent)
    : QDialog(parent), model_(new HistoryModel(databasePath, this)),
      shown_(new QSortFilterProxyModel(this)), searchDelay_(new QTimer(this)) {
    setObjectName(QStringLiteral("historyDialog"));
    setWindowTitle(tr("History"));
    resize(760, 440);

    search_ = Named(new QLineEdit, "historySearch", tr("Search the history"));
    search_->setPlaceholderText(tr("title, address or file"));
    search_->setClearButtonEnabled(true);
    auto *searchLabel = new QLabel(tr("&Search:"));
    searchLabel->setBuddy(search_);

    // What is loaded narrows at once; the database is asked again a moment
    // after the typing stops, for the entries not loaded yet.
    shown_->setSourceModel(model_);
    shown_->setFilterRole(HistoryModel::SearchRole);
    // The model answers SearchRole alike in every column, so filtering on this one column covers
    // the whole entry, page and path included.
    shown_->setFilterKeyColumn(HistoryModel::Title);
    shown_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    searchDelay_->setSingleShot(true);
    // Each change restarts the single-shot timer: three letters typed 100 ms apart cause one
    // database search, 250 ms after the third.
    searchDelay_->setInterval(250);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        shown_->setFilterFixedString(text.trimmed());
        searchDelay_->start();
    });
    connect(searchDelay_, &QTimer::timeout, this,
            [this] { model_->setSearch(search_->text().trimmed()); });

    list_ = Named(new QTreeView, "historyList", tr("Downloads in the history"));
    list_->setModel(shown_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(HistoryModel::Title, QHeaderView::Stretch);
    for (int column :
         {HistoryModel::Format, HistoryModel::Date, HistoryModel::Size, HistoryModel::File})
        list_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    list_->installEventFilter(this);
    search_->installEventFilter(this);
    connect(list_, &QTreeView::doubleClicked, this, &HistoryDialog::open);

    status_ = Named(new QLabel, "historyStatus", tr("History status"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    status_->hide();

    open_ = Named(new QPushButton(tr("&Open")), "historyOpenButton", tr("Open the file"));
    folder_ = Named(new QPushButton(tr("Show in &folder")), "historyFolderButton",
                    tr("Show the file in its folder"));
    again_ = Named(new QPushButton(tr("Download &again")), "historyAgainButton",
                   tr("Download the page again"));
    forget_ = Named(new QPushButton(tr("For&get")), "historyForgetButton",
                    tr("Forget the entry (the file stays)"));
    // Push buttons in a dialog are auto-default, and Enter would press one of them.
    for (QPushButton *b : {open_, folder_, again_, forget_})
        b->setAutoDefault(false);
    connect(open_, &QPushButton::clicked, this, &HistoryDialog::open);
    connect(folder_, &QPushButton::clicked, this, &HistoryDialog::showInFolder);
    connect(again_, &QPushButton::clicked, this, &HistoryDialog::again);
    connect(forget_, &QPushButton::clicked, this, &HistoryDialog::forget);
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(search_, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {open_, folder_, again_, forget_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(list_, 1);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    setTabOrder(search_, list_);

    // The list has this selection model only since setModel was called, so the connection has to
    // come after it.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &HistoryDialog::selectionChanged);
    // A reset clears the current index without currentRowChanged, and the buttons would keep the
    // state of a row that is gone.
    connect(shown_, &QAbstractItemModel::modelReset, this, &HistoryDialog::selectionChanged);
    connect(shown_, &QAbstractItemModel::rowsInserted, this, [this] {
        // The first row current once there is one, so the keys act on it.
        if (!list_->currentIndex().isValid() && shown_->rowCount() > 0)
            list_->setCurrentIndex(shown_->index(0, 0));
    });
    // Runs after the page's rows are inserted, so it overrides the first row chosen by the
    // rowsInserted handler. The kept id is looked for once, among the rows loaded by then; if it
    // is not there, the first row stays current.
    connect(model_, &HistoryModel::pageLoaded, this, [this] {
        if (kept_ == 0)
            return;
        const QModelIndexList found =
            shown_->match(shown_->index(0, 0), HistoryModel::IdRole, kept_, 1, Qt::MatchExactly);
        if (!found.isEmpty())
            list_->setCurrentIndex(found.first());
        kept_ = 0;
    });
    connect(model_, &HistoryModel::forgotten, this, &HistoryDialog::forgotten);
    connect(model_, &HistoryModel::notice, this, &HistoryDialog::say);
    // The first page arrives through the event loop, so there is no row yet and this starts the
    // four buttons disabled.
    selectionChanged();
    search_->setFocus();
}

bool HistoryDialog::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Down (or Enter) from the search goes to the list; Enter in the
        // list opens, Delete forgets. Neither Enter closes the window.
        if (watched == search_ && (key == Qt::Key_Down || enter)) {
            // Enter does not wait for the pause. The timer is stopped so that the same text is not
            // read a second time when it runs out.
            if (enter && searchDelay_->isActive()) {
                searchDelay_->stop();
                model_->setSearch(search_->text().trimmed());
            }
            // Down stays in the field when the list is empty. Enter moves on even then, as the
            // search it may have just started has cleared the rows and the new ones are still to
            // come.
            if (shown_->rowCount() > 0 || enter)
                list_->setFocus();
            return true;
        }
        if (watched == list_ && enter) {
            open();
            return true;
        }
        // The button's state decides for the key too: with no entry selected, or just after a
        // Forget, Delete goes on to the list's own handling.
        if (watched == list_ && key == Qt::Key_Delete && forget_->isEnabled()) {
            forget();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Column 0 of the current row, whichever cell was clicked. Without a current row the index is
// invalid and its data() is an empty QVariant, so the callers read false, an empty string or 0 and
// need no separate check.
QModelIndex HistoryDialog::current() const {
    const QModelIndex index = list_->currentIndex();
    return index.isValid() ? index.siblingAtColumn(0) : QModelIndex();
}

void HistoryDialog::refresh() {
    // Read before setSearch, whose reset drops the current index. With nothing selected this is 0,
    // which the pageLoaded handler takes as nothing to restore.
    kept_ = current().data(HistoryModel::IdRole).toLongLong();
    searchDelay_->stop();
    model_->setSearch(search_->text().trimmed());
}

bool HistoryDialog::settled() const {
    // The model alone would look idle during the 250 ms before a typed search is sent, so the
    // timer is asked as well.
    return !searchDelay_->isActive() && model_->idle();
}

void HistoryDialog::selectionChanged() {
    const QModelIndex index = current();
    const bool present = index.data(HistoryModel::PresentRole).toBool();
    open_->setEnabled(present);
    folder_->setEnabled(present);
    // Needs only a page address, so an entry whose file is gone can still be downloaded again.
    again_->setEnabled(!index.data(HistoryModel::PageRole).toString().isEmpty());
    forget_->setEnabled(index.isValid());
}

void HistoryDialog::say(const QString &text) {
    status_->setText(text);
    // An empty text hides the label, so that it takes no room in the layout.
    status_->setVisible(!text.isEmpty());
}

void HistoryDialog::open() {
    const QModelIndex index = current();
    // A double click or Enter in the list gets here without the button, so the button's disabled
    // state is not enough and the role is checked again.
    if (!index.data(HistoryModel::PresentRole).toBool())
        return;
    const QString path = index.data(HistoryModel::PathRole).toString();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        say(tr("No program could be started to open %1").arg(path));
}

void HistoryDialog::showInFolder() {
    const QModelIndex index = current();
    if (index.data(HistoryModel::PresentRole).toBool())
        ShowInFolder(index.data(HistoryModel::PathRole).toString(), this,
                     [this](const QString &cause) { say(cause); });
}

void HistoryDialog::again() {
    const QModelIndex index = current();
    const QString page = index.data(HistoryModel::PageRole).toString();
    if (page.isEmpty())
        return;
    emit downloadAgain(page, index.data(HistoryModel::FormatRole).toString());
    say(tr("Added to the downloads: %1").arg(page));
}

void HistoryDialog::forget() {
    const QModelIndex index = current();
    if (!index.isValid())
        return;
    // A plain row number of the filtered list, because the index itself does not outlive the
    // removal of its row.
    forgottenRow_ = index.row();
    forget_->setEnabled(false); // once per entry, until the database has answered
    model_->forget(index.data(HistoryModel::IdRole).toLongLong());
}

// The model emits this after removing the row, so the stored number now names the entry that
// followed. Forgetting row 4 of five leaves four rows, and qMin(4, 3) picks the new last one.
// After a failure no row has gone and the number still names the same entry.
void HistoryDialog::forgotten(qint64, bool done) {
    if (!done)
        say(tr("The entry could not be removed from the history"));
    // The selection moves to the row that took the forgotten one's place.
    if (shown_->rowCount() > 0 && forgottenRow_ >= 0)
        list_->setCurrentIndex(shown_->index(qMin(forgottenRow_, shown_->rowCount() - 1), 0));
    forgottenRow_ = -1;
    // Called directly because setCurrentIndex signals nothing when that row is already current,
    // and Forget, disabled in forget(), would stay so.
    selectionChanged();
}
