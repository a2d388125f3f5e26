/*
 * Shows the download queue as a table with a block of buttons below it, and turns clicks into
 * signals that carry the selected row's id. The panel does not act on downloads itself: whoever
 * receives the signals does, and the change comes back through model_. Model changes and selection
 * changes both lead to updateButtons, which derives the enabled states afresh from the rows. A
 * resize wraps the buttons into as many rows as needed and shares the width among the columns.
 */
#include "app/queuepanel.h"

#include "app/uifont.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kViewMinHeight = 72;
constexpr int kCaptionHeight = 18;
constexpr int kGap = 6;
constexpr int kBottom = 7; // below the buttons

} // namespace

QueuePanel::QueuePanel(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, kBottom);
    layout->setSpacing(0);
    auto *caption = new QLabel(tr("&Downloads:"), this); // Alt+D
    caption->setObjectName(QStringLiteral("queueCaption"));
    caption->setFixedHeight(kCaptionHeight);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(caption);

    view = new QTableView(this);
    view->setObjectName(QStringLiteral("queueView"));
    view->setMinimumHeight(kViewMinHeight);
    layout->addWidget(view, 1);
    layout->addSpacing(kGap);
    // Set before the header and the selection are touched below: the header has no sections
    // without a model, and setModel gives the view a new selection model, so an earlier connection
    // would listen to the old one.
    view->setModel(&model_);
    view->setFont(UiFont(12, false));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false); // Tab leaves the list for its buttons
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideMiddle);
    QHeaderView *header = view->horizontalHeader();
    header->setFont(UiFont(11, true));
    header->setHighlightSections(false);
    // What a narrow panel shows first: the title, the state, the progress.
    header->moveSection(header->visualIndex(QueueModel::State), 1);
    // The columns start as Title, Format, State, Progress, Cause. Moving State to place 1 pushes
    // Format to 2, and moving Progress to 2 pushes it to 3. Only the visual order changes; the
    // model's column numbers stay valid everywhere else.
    header->moveSection(header->visualIndex(QueueModel::Progress), 2);
    header->setMinimumSectionSize(60);
    // The last section on screen is still Cause, so it takes the spare width.
    header->setStretchLastSection(true);
    view->setAccessibleName(tr("Downloads"));
    caption->setBuddy(view);

    // The order here is the order on screen and in focusChain, as buttons_ is filled from it.
    const struct {
        QPushButton **button;
        const char *name;
        const char *text;
        int width;
    } buttons[] = {
        {&cancelButton, "cancelItemButton", QT_TR_NOOP("Cancel item"), 110},
        {&removeButton, "removeItemButton", QT_TR_NOOP("Remove"), 90},
        {&retryButton, "retryButton", QT_TR_NOOP("Retry"), 90},
        {&resumeButton, "resumeButton", QT_TR_NOOP("Resume"), 90},
        {&openFileButton, "openFileButton", QT_TR_NOOP("Open"), 90},
        {&openFolderButton, "openFolderButton", QT_TR_NOOP("Show in folder"), 130},
        {&resumeAllButton, "resumeAllButton", QT_TR_NOOP("Resume all"), 110},
        {&clearFinishedButton, "clearFinishedButton", QT_TR_NOOP("Clear finished"), 130},
    };
    buttonArea_ = new QWidget(this);
    buttonRows_ = new QVBoxLayout(buttonArea_);
    buttonRows_->setContentsMargins(0, 0, 0, 0);
    buttonRows_->setSpacing(kGap);
    for (const auto &b : buttons) {
        *b.button = new QPushButton(tr(b.text), buttonArea_);
        (*b.button)->setObjectName(QLatin1String(b.name));
        // A translation longer than the English caption widens its button.
        (*b.button)->setFixedSize(qMax(b.width, (*b.button)->sizeHint().width()), 25);
        (*b.button)->setAutoDefault(true);
        FitText(*b.button, (*b.button)->text(), 10);
        buttons_ << *b.button;
    }
    // As narrow as its widest button: the rows wrap to the panel's width.
    buttonArea_->setMinimumWidth(130);
    layout->addWidget(buttonArea_);
    // rowSizes_ is still empty, so this first call always builds the rows.
    arrangeButtons(width());

    // Wires a button to a signal that needs an id. With no row selected the id is 0 and nothing is
    // emitted.
    auto withSelected = [this](QPushButton *button, void (QueuePanel::*signal)(qint64)) {
        connect(button, &QPushButton::clicked, this, [this, signal] {
            if (const qint64 id = selectedId())
                emit(this->*signal)(id);
        });
    };
    withSelected(cancelButton, &QueuePanel::cancelRequested);
    withSelected(removeButton, &QueuePanel::removeRequested);
    withSelected(retryButton, &QueuePanel::retryRequested);
    withSelected(resumeButton, &QueuePanel::resumeRequested);
    withSelected(openFileButton, &QueuePanel::openFileRequested);
    withSelected(openFolderButton, &QueuePanel::openFolderRequested);
    connect(resumeAllButton, &QPushButton::clicked, this, &QueuePanel::resumeAllRequested);
    connect(clearFinishedButton, &QPushButton::clicked, this, &QueuePanel::clearFinishedRequested);

    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QueuePanel::updateButtons);
    // A row can change under an unchanged selection, for example when a download finishes, so the
    // selection signal alone would leave the buttons out of date.
    connect(&model_, &QAbstractItemModel::dataChanged, this, &QueuePanel::updateButtons);
    connect(&model_, &QAbstractItemModel::rowsInserted, this, &QueuePanel::updateButtons);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, &QueuePanel::updateButtons);
    updateButtons();
}

// 0 means no selection, so no item of the queue may have the id 0.
qint64 QueuePanel::selectedId() const {
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.first().row() >= model_.rowCount())
        return 0;
    return model_.row(rows.first().row()).id;
}

void QueuePanel::select(qint64 id) {
    const int at = model_.indexOf(id);
    if (at >= 0)
        view->selectRow(at);
}

// An unknown id leaves the selection as it was; focusList then picks the first row if none is
// selected.
void QueuePanel::focusItem(qint64 id) {
    select(id);
    focusList();
}

QList<QWidget *> QueuePanel::focusChain() const {
    return QList<QWidget *>{view} + QList<QWidget *>(buttons_.begin(), buttons_.end());
}

void QueuePanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrangeButtons(width());
    fitColumns();
}

void QueuePanel::fitColumns() {
    // Shares of the list's width, the title first; what does not fit
    // scrolls, the cause taking what is left.
    const int room = view->viewport()->width();
    // With 600 pixels: Title 228, State 132, Progress 60, Format 120, which leaves 60 for Cause.
    // With 300 the minimums apply, 120 + 100 + 60 + 100 = 380, and the list scrolls sideways.
    QHeaderView *header = view->horizontalHeader();
    header->resizeSection(QueueModel::Title, qMax(120, room * 38 / 100));
    header->resizeSection(QueueModel::State, qMax(100, room * 22 / 100));
    header->resizeSection(QueueModel::Progress, 60);
    header->resizeSection(QueueModel::Format, qMax(100, room * 20 / 100));
}

void QueuePanel::arrangeButtons(int width) {
    // As many buttons to a row as its width holds, in their order.
    QList<int> rowSizes;
    int used = 0;
    for (const QPushButton *b : buttons_) {
        const int need = (used > 0 ? kGap : 0) + b->width();
        // The first button always opens a row, and one wider than the panel gets a row to itself.
        // At the English widths and a panel of 400, the first four need 110 + 3 * 96 = 398; the
        // fifth would pass 400 and starts the next row, giving rows of 4, 3 and 1.
        if (rowSizes.isEmpty() || used + need > width) {
            rowSizes << 1;
            used = b->width();
        } else {
            ++rowSizes.last();
            used += need;
        }
    }
    // Most resize steps leave the wrapping as it is; the layouts are rebuilt only when a row's
    // count changes.
    if (rowSizes == rowSizes_)
        return;
    rowSizes_ = rowSizes;
    while (QLayoutItem *item = buttonRows_->takeAt(0))
        delete item; // the rows' layouts; the buttons stay on buttonArea_
    qsizetype next = 0;
    for (const int count : rowSizes) {
        auto *row = new QHBoxLayout;
        row->setSpacing(kGap);
        for (int i = 0; i < count; ++i)
            row->addWidget(buttons_.at(next++));
        row->addStretch();
        buttonRows_->addLayout(row);
    }
}

void QueuePanel::updateButtons() {
    // Without a selection this looks for id 0, finds nothing, and row stays null, which turns off
    // the six buttons that act on one item.
    const int at = model_.indexOf(selectedId());
    const QueueRow *row = at >= 0 ? &model_.row(at) : nullptr;
    bool anyResumable = false, anyFinished = false;
    for (const QueueRow &r : model_.rows()) {
        anyResumable = anyResumable || r.canResume;
        anyFinished = anyFinished || r.finished;
    }
    const std::pair<QPushButton *, bool> states[] = {
        {cancelButton, row && row->canCancel},
        {removeButton, row != nullptr},
        {retryButton, row && row->canRetry},
        {resumeButton, row && row->canResume},
        {openFileButton, row && !row->path.isEmpty()},
        {openFolderButton, row && !row->path.isEmpty()},
        {resumeAllButton, anyResumable},
        {clearFinishedButton, anyFinished},
    };
    for (const auto &[button, enabled] : states) {
        // A button that turns itself off hands the focus to the list, on the
        // row it acted on: Qt would pass it to the next button (Remove,
        // Clear finished), where a second Space would do harm.
        if (!enabled && button->hasFocus()) {
            // focusList may select the first row when none was selected. That runs this method
            // again, nested, for the new row, while row and states here still describe the old
            // selection; going on would overwrite the newer result. If the id is unchanged, as in
            // an empty list, the loop continues.
            const qint64 before = selectedId();
            focusList();
            if (selectedId() != before)
                return; // a row selected now: the buttons were set for it
        }
        // Comes after the focus has moved: disabling a focused button is what makes Qt pass the
        // focus on.
        button->setEnabled(enabled);
    }
}

// Keeps an existing selection; an empty list just takes the focus.
void QueuePanel::focusList() {
    if (view->selectionModel()->selectedRows().isEmpty() && model_.rowCount() > 0)
        view->selectRow(0);
    view->setFocus(Qt::OtherFocusReason);
}
