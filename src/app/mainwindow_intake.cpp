// Addresses handed to the window from outside the form.
#include "app/addressintake.h"
#include "app/mainwindow.h"
#include "controls/validationmarker.h"
#include "core/errors.h"
#include "core/queueitem.h"
#include "pipelines/downloadqueue.h"

#include <QCheckBox>
#include <QComboBox>

// Turns handed addresses into either a check of one or queued downloads of all of them. takeHanded
// picks the path; queueAddresses goes on only while the folder marker is on, then has queuePage
// add one item per address.
void MainWindow::takeHanded(const HandedAddresses &handed, bool check) {
    if (handed.addresses.isEmpty()) {
        // An empty hand-over with nothing refused leaves the status line as it was.
        if (handed.refused > 0)
            showStatus(tr("STATUS: Only http and https addresses can be checked"), Qt::red);
        return;
    }
    if (check)
        checkAddress(handed.addresses.first());
    else
        queueAddresses(handed);
}

void MainWindow::queueAddresses(const HandedAddresses &handed) {
    updateFolderMarker();
    if (!folderMarker->isOn()) {
        showStatus(tr("STATUS: Errors. See Red markers and correct ..."));
        return;
    }
    const auto [kind, formatRow] = formKindAndRow();
    refreshSettings(); // the items run with audio.cfg and ytdlp.cfg as they are now
    for (const QString &address : handed.addresses)
        queuePage(address, kind, formatRow);
    showStatus(QueuedStatus(handed));
}

// Checks neither the folder nor the settings: callers do both first, as downloadAgain and
// queueAddresses do. Folder, normalisation and extras are taken from the window at this moment.
void MainWindow::queuePage(const QString &address, DownloadKind kind, int row) {
    QueueItem item;
    item.pageUrl = address;
    item.wholePage = true;
    item.kind = kind;
    item.row = row;
    item.folder = folder();
    item.normalize = normalizeBox->isChecked();
    item.extras = extras_;
    queue_->add(item);
}
