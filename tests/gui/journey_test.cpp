#include "demosite.h"
#include "ffmpegrunner.h"
#include "jvswitch.h"
#include "mediacheck.h"
#include "tzorvwait.h"
#include "windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The window against the demo site, with the real ffmpeg and lame.
class JourneyTest : public WindowTest {
protected:
    QTemporaryDir media;
    DemoSite site;
    std::unique_ptr<TForm1> w;

    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(site.listen());
        ASSERT_TRUE(site.prepareMedia(media.path()));
        w = start();
        w->show();
        w->downloadto->setText(downloads());
    }

    void check() {
        QGuiApplication::clipboard()->setText(site.watchUrl());
        QTest::mouseClick(w->bffd1, Qt::LeftButton);
        ASSERT_EQ(w->Label5->text(), "STATUS: Ready to Download ...");
    }

    QStringList userFiles() const {
        return QDir(downloads()).entryList(QDir::Files | QDir::Hidden);
    }

    bool waitReady(int ms = 60000) {
        return QTest::qWaitFor([&] { return !w->Runner->running() && w->step->isHidden(); }, ms);
    }
};

TEST_F(JourneyTest, CheckUrlListsTheDemoStreams) {
    check();
    EXPECT_EQ(w->txtLink->text(), site.watchUrl());
    EXPECT_FALSE(w->txtVideoTitle->text().isEmpty());
    EXPECT_GT(w->ComboBox1->count(), 1);
    EXPECT_EQ(w->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(w->State.Urls.size(), w->ComboBox1->count());
    EXPECT_TRUE(w->bffd3->isEnabled());
    EXPECT_TRUE(w->Label9->isHidden());
    EXPECT_FALSE(w->mw1->activo());
    for (TJvSwitch *marker : {w->jv1, w->jv2, w->jv3, w->jv4, w->jv5})
        EXPECT_TRUE(marker->StateOn());
}

TEST_F(JourneyTest, DownloadKeepsTheStreamThenAgainUnderAFreeName) {
    check();
    const QString title = w->txtVideoTitle->text();
    const QString label = w->ComboBox1->currentText();
    const QString ext = label.mid(label.indexOf("- ") + 2);
    QTest::mouseClick(w->bffd3, Qt::LeftButton);
    ASSERT_TRUE(waitReady());
    EXPECT_EQ(w->Label5->text(), "STATUS: READY");
    EXPECT_EQ(userFiles(), QStringList{title + "." + ext});
    EXPECT_TRUE(w->Memo1->toPlainText().contains("Empezamos ..."));

    check();
    QTest::mouseClick(w->bffd3, Qt::LeftButton);
    ASSERT_TRUE(waitReady());
    EXPECT_TRUE(userFiles().contains(title + "(1)." + ext));
}

TEST_F(JourneyTest, ConversionShowsItsStepsAndPercentage) {
    check();
    w->ComboBox4->setCurrentIndex(2);
    QStringList steps;
    QStringList statuses; // every text the status line showed
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!w->step->isHidden() && !steps.contains(w->step->text()))
            steps << w->step->text();
        if (!statuses.contains(w->Label5->text()))
            statuses << w->Label5->text();
    });
    probe.start(5);
    QTest::mouseClick(w->bffd3, Qt::LeftButton);
    ASSERT_TRUE(waitReady());
    probe.stop();
    EXPECT_TRUE(steps.contains("Step2/2")) << steps.join(",").toStdString();
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const QString &text) {
        return text.startsWith("STATUS: ") && text.endsWith("% Converting Video Format...");
    })) << statuses.join(",").toStdString();
    EXPECT_TRUE(w->Memo1->toPlainText().contains("----------->Success !"));
    EXPECT_TRUE(w->Memo1->toPlainText().contains("Comando a ejecutar: ---------"));
    EXPECT_EQ(w->Label5->text(), "STATUS: READY");
    ASSERT_EQ(userFiles().size(), 1);
    EXPECT_TRUE(userFiles().first().endsWith(".avi"));
    EXPECT_EQ(FirstStream(ProbeMedia(downloads() + "/" + userFiles().first()), "video")
                  .value("codec_name")
                  .toString(),
              "mpeg4");
}

TEST_F(JourneyTest, AudioMp3NormalisedToFullScale) {
    check();
    w->ComboBox2->setCurrentIndex(1);
    w->ComboBox3->setCurrentIndex(0);
    w->CheckBox1->setChecked(true);
    QTest::mouseClick(w->bffd3, Qt::LeftButton);
    ASSERT_TRUE(waitReady());
    ASSERT_EQ(userFiles().size(), 1) << w->Memo1->toPlainText().toStdString();
    EXPECT_TRUE(userFiles().first().endsWith(".mp3"));
    const QJsonObject audio =
        FirstStream(ProbeMedia(downloads() + "/" + userFiles().first()), "audio");
    EXPECT_EQ(audio.value("bit_rate").toString().toInt(), 320000);
    EXPECT_EQ(w->Label5->text(), "STATUS: READY");
}

TEST_F(JourneyTest, CancelDuringTheTransferThenCheckAgain) {
    check();
    site.setDelayMs(3000);
    QTimer::singleShot(300, [&] { QTest::mouseClick(w->bffd2, Qt::LeftButton); });
    QTest::mouseClick(w->bffd3, Qt::LeftButton);
    EXPECT_EQ(w->Label5->text(), "STATUS: READY");
    EXPECT_TRUE(userFiles().isEmpty());
    site.setDelayMs(0);
    check();
    EXPECT_TRUE(w->bffd3->isEnabled());
}

// The check runs twice when the first run finds nothing; a run ended by
// closing the window must not be followed by a second one.
TEST_F(JourneyTest, ClosingDuringACheckEndsIt) {
    int pageRequests = 0;
    QObject::connect(&site, &DemoSite::requestReceived, w.get(),
                     [&](const QByteArray &, const QByteArray &target) {
                         if (target.startsWith("/watch") && ++pageRequests == 1)
                             QTimer::singleShot(0, w.get(), [&] { w->close(); });
                     });
    site.setDelayMs(300);
    QGuiApplication::clipboard()->setText(site.watchUrl());
    QTest::mouseClick(w->bffd1, Qt::LeftButton);
    EXPECT_EQ(pageRequests, 1);
    EXPECT_TRUE(w->ComboBox1->currentText().isEmpty());
}

TEST_F(JourneyTest, ClosingDuringAConversionEndsItsChild) {
    check();
    w->ComboBox4->setCurrentIndex(3);
    QTest::mouseClick(w->bffd3, Qt::LeftButton);
    ASSERT_TRUE(w->Runner->running());
    w->close();
    EXPECT_FALSE(w->Runner->running());
    EXPECT_TRUE(userFiles().isEmpty());
}
