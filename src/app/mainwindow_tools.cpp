// The panel's tool row: the settings window, the history, yt-dlp's update
// and a download's own options (subtitles, chapters, a section).
#include "app/downloadoptions.h"
#include "app/mainwindow.h"
#include "core/extrassettings.h"
#include "core/fileutil.h"

#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolButton>

namespace {

// As high as the form's buttons, so the panel below starts where the
// window's journeys expect it.
constexpr int kToolHeight = 25;

} // namespace

void MainWindow::setUpPanelTools() {
    auto *row = qobject_cast<QBoxLayout *>(panelTools->layout());
    // Tab reaches them after the form's buttons, before the panel's lists,
    // in the order they are shown.
    QWidget *before = findChild<QWidget *>(QStringLiteral("helpButton"));
    auto addButton = [&](QAction *action, const QString &name) {
        auto *button = new QToolButton(panelTools);
        button->setObjectName(name);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFixedHeight(kToolHeight);
        row->addWidget(button);
        QWidget::setTabOrder(before, button);
        before = button;
    };
    addButton(settingsAction_, QStringLiteral("settingsButton"));
    auto *history = new QAction(tr("History"), this);
    history->setObjectName(QStringLiteral("historyAction"));
    history->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    history->setShortcutContext(Qt::WindowShortcut);
    addAction(history);
    connect(history, &QAction::triggered, this, &MainWindow::openHistory);
    addButton(history, QStringLiteral("historyButton"));
    addButton(updateYtdlpAction(), QStringLiteral("updateYtdlpButton"));
    auto *options = new QAction(tr("Download options..."), this);
    options->setObjectName(QStringLiteral("downloadOptionsAction"));
    connect(options, &QAction::triggered, this, &MainWindow::openDownloadOptions);
    addButton(options, QStringLiteral("downloadOptionsButton"));
    row->addStretch(1);

    QString warning;
    settings_.extras = ReadExtrasSettings(SettingsFolder() + ExtrasSettingsName(), &warning);
    extras_ = settings_.extras;
    if (!warning.isEmpty())
        log(warning);
}

// The next downloads' options, in a dialog of their own: most downloads need
// none of them. OK holds only a choice that names something.
void MainWindow::openDownloadOptions() {
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("downloadOptionsDialog"));
    dialog->setWindowTitle(tr("Download options"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *options = new DownloadOptions(dialog);
    options->setChoice(extras_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(options);
    layout->addWidget(buttons);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    connect(options, &DownloadOptions::changed, ok,
            [options, ok] { ok->setEnabled(options->choice().has_value()); });
    connect(buttons, &QDialogButtonBox::accepted, dialog, [this, options, dialog] {
        if (const std::optional<ExtrasChoice> choice = options->choice()) {
            extras_ = *choice;
            dialog->accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    dialog->open();
}
