/*
 * Puts a context menu on a check box that edits the audio settings file. InstallNormalizeMenu
 * hooks the menu request and shows the mode in the tool tip at once; a request runs popUp, which
 * reads the file to set the ticks, and a click reads it once more, changes one setting and passes
 * the result to save. No options are kept in memory between these steps: the file is the state
 * they share.
 */
#include "app/normalizemenu.h"

#include "core/audiooptions.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMenu>

namespace {

struct ModeChoice {
    const char *text;
    const char *mode; // as audio.cfg writes it
};

// The mode text is compared with what NormalizeModeText returns to find the ticked entry, and
// parsed when the entry is chosen, so it has to be spelled exactly as that function writes it. A
// file holding some other mode leaves these entries unticked.
constexpr ModeChoice kChoices[] = {
    {QT_TRANSLATE_NOOP("NormalizeMenu", "Peak to full scale (MP3 and WAV)"), "peak"},
    {QT_TRANSLATE_NOOP("NormalizeMenu", "Loudness -14 LUFS (streaming services)"), "loudness:-14"},
    {QT_TRANSLATE_NOOP("NormalizeMenu", "Loudness -16 LUFS"), "loudness:-16"},
    {QT_TRANSLATE_NOOP("NormalizeMenu", "Loudness -18 LUFS"), "loudness:-18"},
    {QT_TRANSLATE_NOOP("NormalizeMenu", "Loudness -23 LUFS (broadcast)"), "loudness:-23"},
    {QT_TRANSLATE_NOOP("NormalizeMenu", "ReplayGain tags only (samples unchanged)"), "replaygain"},
};

AudioOptions readOptions(const QString &path) {
    QString warning;
    return ReadAudioSettings(path, &warning);
}

void showMode(QCheckBox *box, const AudioOptions &options) {
    box->setToolTip(
        QCoreApplication::translate("NormalizeMenu", "Normalize mode: %1 (right-click to change)")
            .arg(NormalizeModeText(options)));
}

using Changed = std::function<void(const AudioOptions &)>;

// A failed write ends here: changed is not called, and the tool tip names the path until a later
// save succeeds and puts the mode back.
void save(QCheckBox *box, const QString &path, const AudioOptions &options,
          const Changed &changed) {
    if (!WriteAudioSettings(path, options)) {
        box->setToolTip(QCoreApplication::translate("NormalizeMenu", "Cannot write %1").arg(path));
        return;
    }
    showMode(box, options);
    if (changed)
        changed(options);
}

void popUp(QCheckBox *box, const QString &path, const Changed &changed, const QPoint &where) {
    const AudioOptions current = readOptions(path);
    auto *menu = new QMenu(box);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto *modes = new QActionGroup(menu);
    const QString currentMode = NormalizeModeText(current);
    for (const ModeChoice &choice : kChoices) {
        QAction *action =
            menu->addAction(QCoreApplication::translate("NormalizeMenu", choice.text));
        action->setCheckable(true);
        action->setChecked(currentMode == QLatin1String(choice.mode));
        modes->addAction(action);
        const QString mode = QString::fromLatin1(choice.mode);
        // Captured by value, as popUp has returned by the time an entry is clicked.
        QObject::connect(action, &QAction::triggered, box, [box, path, changed, mode] {
            // Read again: the other front end may have changed the file meanwhile.
            const AudioOptions base = readOptions(path);
            // If the text gives no mode, the options just read are written back as they are.
            save(box, path, ParseNormalizeMode(mode, base).value_or(base), changed);
        });
    }
    menu->addSeparator();
    QAction *tags = menu->addAction(
        QCoreApplication::translate("NormalizeMenu", "Write tags (title, artist, date, page)"));
    tags->setCheckable(true);
    // setChecked does not emit triggered, so setting the ticks while the menu is built writes
    // nothing.
    tags->setChecked(current.tags);
    QObject::connect(tags, &QAction::triggered, box, [box, path, changed](bool on) {
        AudioOptions options = readOptions(path);
        options.tags = on;
        save(box, path, options, changed);
    });
    // popup, not exec: no nested event loop while a job runs.
    menu->popup(box->mapToGlobal(where));
}

} // namespace

void InstallNormalizeMenu(QCheckBox *box, const QString &settingsPath, Changed changed) {
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(box, &QWidget::customContextMenuRequested, box,
                     [box, settingsPath, changed = std::move(changed)](const QPoint &where) {
                         popUp(box, settingsPath, changed, where);
                     });
    showMode(box, readOptions(settingsPath));
}
