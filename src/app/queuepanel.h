#pragma once

#include "app/queuemodel.h"

#include <QWidget>

class QPushButton;
class QTableView;
class QVBoxLayout;

// The downloads beside or below the form: its items with title, format, state, progress
// and cause, and the buttons that act on the selected one or on all. It only
// shows and asks; the window does what is asked.
class QueuePanel : public QWidget {
    Q_OBJECT
public:
    explicit QueuePanel(QWidget *parent = nullptr);

    QueueModel *model() { return &model_; }
    // The selected item's id, 0 when none is selected.
    qint64 selectedId() const;
    void select(qint64 id);
    // The list takes the focus, on id's row.
    void focusItem(qint64 id);
    // Its list, then its buttons, as Tab goes.
    QList<QWidget *> focusChain() const;

signals:
    void cancelRequested(qint64 id);
    void removeRequested(qint64 id);
    void retryRequested(qint64 id);
    void resumeRequested(qint64 id);
    void openFileRequested(qint64 id);
    void openFolderRequested(qint64 id);
    void resumeAllRequested();
    void clearFinishedRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The buttons in rows that fit width.
    void arrangeButtons(int width);
    // The columns' widths as shares of the list's.
    void fitColumns();
    // Each button is enabled when it can act on the selection or the list.
    void updateButtons();
    void focusList();

    QueueModel model_;
    // Named by their objectNames, with "Item" where the window has a control of the same role.
    QTableView *view = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *removeButton = nullptr;
    QPushButton *retryButton = nullptr;
    QPushButton *resumeButton = nullptr;
    QPushButton *openFileButton = nullptr;
    QPushButton *openFolderButton = nullptr; // "Show in folder"
    QPushButton *resumeAllButton = nullptr;
    QPushButton *clearFinishedButton = nullptr;
    QList<QPushButton *> buttons_; // in their order
    QWidget *buttonArea_ = nullptr;
    QVBoxLayout *buttonRows_ = nullptr;
    QList<int> rowSizes_; // buttons in each row as arranged
};
