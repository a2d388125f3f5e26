#include "app/normalizemenu.h"
#include "core/audiooptions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Opens the box's menu as a right click does and returns it.
QMenu *openMenu(QCheckBox &box) {
    emit box.customContextMenuRequested(QPoint(5, 5));
    return box.findChild<QMenu *>();
}

QAction *action(QMenu *menu, const QString &startsWith) {
    for (QAction *a : menu->actions())
        if (a->text().startsWith(startsWith))
            return a;
    return nullptr;
}

} // namespace

// The menu shows the mode in force, and a choice is kept in audio.cfg, where
// each Download reads it; the box itself is not changed.
TEST(NormalizeMenu, ChoosesTheModeAndTaggingInAudioCfg) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/audio.cfg";
    QCheckBox box("Normalize Audio (Only MP3 and WAV files)");
    box.setChecked(true);
    InstallNormalizeMenu(&box, path);
    box.show();
    EXPECT_TRUE(box.toolTip().contains("peak"));

    QMenu *menu = openMenu(box);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(action(menu, "Peak"), nullptr);
    EXPECT_TRUE(action(menu, "Peak")->isChecked());
    action(menu, "Loudness -16")->trigger();
    menu->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QString warning;
    AudioOptions saved = ReadAudioSettings(path, &warning);
    EXPECT_EQ(saved.mode, AudioOptions::Mode::Loudness);
    EXPECT_EQ(saved.targetLufs, -16);
    EXPECT_TRUE(box.toolTip().contains("loudness:-16"));
    EXPECT_TRUE(box.isChecked());

    menu = openMenu(box);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(action(menu, "Loudness -16")->isChecked());
    action(menu, "Write tags")->trigger(); // on by default: now off
    menu->close();
    saved = ReadAudioSettings(path, &warning);
    EXPECT_FALSE(saved.tags);
    EXPECT_EQ(saved.mode, AudioOptions::Mode::Loudness);
}
