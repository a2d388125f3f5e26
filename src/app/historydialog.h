#pragma once

#include "core/downloadkind.h"

#include <QDialog>

#include <optional>
#include <utility>

class HistoryModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTimer;
class QTreeView;

// The history window: what was downloaded, newest first, searchable, with
// Open, Show in folder, Download again and Forget for the selected entry.
class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    explicit HistoryDialog(const QString &databasePath, QWidget *parent = nullptr);

    // Reads the history again (a download has ended), the selected entry
    // kept selected where it is still shown.
    void refresh();
    // No search waits for the typing to pause and no page is being read.
    bool settled() const;

signals:
    // The user asks for the entry's page again in the format it had
    // (format: the format row's text as the history keeps it; empty when
    // it names none).
    void downloadAgain(const QString &page, const QString &format);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QModelIndex current() const;
    void selectionChanged();
    void open();
    void showInFolder();
    void again();
    void forget();
    void forgotten(qint64 id, bool done);
    void say(const QString &text);

    HistoryModel *model_;
    QSortFilterProxyModel *shown_;
    QLineEdit *search_;
    QTreeView *list_;
    QLabel *status_;
    QPushButton *open_;
    QPushButton *folder_;
    QPushButton *again_;
    QPushButton *forget_;
    QTimer *searchDelay_;
    int forgottenRow_ = -1; // where the selection goes after a Forget
    qint64 kept_ = 0;       // the entry selected again after a refresh
};

// The kind and row of the format row whose list text is text, as the
// history records it; none for a text of no row.
std::optional<std::pair<DownloadKind, int>> FormatRowOfText(const QString &text);
