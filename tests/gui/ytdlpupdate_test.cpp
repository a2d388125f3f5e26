// The window's "Update yt-dlp": a verified release is put in use and said so;
// a refused one changes nothing and says why.
#include "app/mainwindow.h"
#include "pageanalysis/ytdlpprogram.h"
#include "windowfixture.h"
#include "ytdlpfixture.h"
#include "ytdlpreleasefixture.h"

#include <QAction>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>

namespace {

// Triggers the action and waits for the box that tells how it ended.
ShownBox UpdateAndWait(MainWindow &w) {
    // The action and its box run on the event loop, so the box is looked up by object name until
    // it shows, for at most 60 seconds.
    w.updateYtdlpAction()->trigger();
    EXPECT_FALSE(w.updateYtdlpAction()->isEnabled()); // one at a time
    QMessageBox *box = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (box = w.findChild<QMessageBox *>("ytdlpUpdateBox")) && box->isVisible(); },
        60000));
    // After a timeout the empty result makes the caller's comparison of the text fail, and no null
    // box is touched.
    if (!box)
        return {};
    // Copied before accept(), since the box may be gone afterwards; the fields after the first two
    // keep their defaults.
    const ShownBox shown{box->text(), box->textFormat() == Qt::PlainText};
    box->accept();
    // The next call searches by the same name, so the old box has to be gone or it would be taken
    // for the new one.
    QTest::qWaitFor([&] { return !w.findChild<QMessageBox *>("ytdlpUpdateBox"); }, 5000);
    return shown;
}

} // namespace

TEST_F(WindowTest, UpdateYtdlpInstallsAVerifiedReleaseAndRefusesABadOne) {
    // The fixture sets HOME but not this variable, which would take the place of HOME's
    // .local/share, where the installed program is expected below.
    qunsetenv("XDG_DATA_HOME");
    YtdlpReleaseFixture releases;
    ASSERT_TRUE(releases.setUp());
    ScopedEnv key("TAVRIX_YTDLP_KEYRING", releases.keyring().toUtf8());
    ScopedEnv none("TAVRIX_YTDLP", "");
    auto w = start();
    ASSERT_EQ(w->updateYtdlpAction()->text(), "Update yt-dlp");

    {
        ScopedEnv at("TAVRIX_YTDLP_RELEASES", releases.serve("good", {}).toUtf8());
        const ShownBox shown = UpdateAndWait(*w);
        EXPECT_EQ(shown.text, "yt-dlp 2025.01.02 is installed and in use.");
        EXPECT_TRUE(shown.plain);
        EXPECT_TRUE(w->updateYtdlpAction()->isEnabled());
        EXPECT_EQ(ChooseYtdlp().program, home.path() + "/.local/share/Tavrix/yt-dlp/yt-dlp");
    }
    {
        // The same window now meets a release signed by another key, with the first block's
        // program still installed.
        YtdlpReleaseFixture::Release other;
        other.version = "2025.02.03";
        other.otherKey = true;
        ScopedEnv at("TAVRIX_YTDLP_RELEASES", releases.serve("other", other).toUtf8());
        const ShownBox shown = UpdateAndWait(*w);
        EXPECT_EQ(shown.text, "yt-dlp was not updated: SHA2-256SUMS is signed by another key "
                              "than yt-dlp's release key.\n\nThe yt-dlp in use is unchanged.");
        // The program itself is asked for its version: still the first release's, not 2025.02.03.
        EXPECT_EQ(YtdlpProgramVersion(ChooseYtdlp().program).text, "2025.01.02");
    }
    const QString log = w->findChild<QPlainTextEdit *>("logView")->toPlainText();
    EXPECT_TRUE(log.contains("SHA2-256SUMS is signed by the trusted key")) << log.toStdString();
    EXPECT_TRUE(log.contains("yt-dlp not updated: SHA2-256SUMS is signed by another key"));
}
