// The pages of a list's videos are read by shared yt-dlp runs, each failure
// kept to its own item.
#include "clifixture.h"
#include "pageanalysis/ytdlpprogram.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

class CliBatchReadTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        QString why;
        if (FindYtdlp(&why).isEmpty())
            GTEST_SKIP() << why.toStdString();
        // Each start of yt-dlp leaves its command line, as /proc shows it,
        // and the addresses it read on standard input, a file a run.
        QFile wrapper(recorder());
        ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
        wrapper.write("#!/bin/sh\n"
                      "tr '\\000' ' ' < /proc/$$/cmdline >> \"$0.cmdlines\"\n"
                      "echo >> \"$0.cmdlines\"\n"
                      "case \"$*\" in *--batch-file*) cat > \"$0.in.$$\"; "
                      "exec yt-dlp \"$@\" < \"$0.in.$$\";; esac\n"
                      "exec yt-dlp \"$@\"\n");
        wrapper.close();
        ASSERT_TRUE(wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("TAVRIX_YTDLP", recorder().toUtf8());
    }
    void TearDown() override { qunsetenv("TAVRIX_YTDLP"); }

    QString recorder() const { return home.path() + "/yt-dlp"; }
    // The addresses of each run that read them on standard input.
    QList<QStringList> batches() const {
        QList<QStringList> found;
        for (const QString &name : QDir(home.path()).entryList({"yt-dlp.in.*"}, QDir::Files))
            found << QString::fromUtf8(fileBytes(home.path() + "/" + name))
                         .split('\n', Qt::SkipEmptyParts);
        return found;
    }
    QStringList commandLines() const {
        return QString::fromUtf8(fileBytes(recorder() + ".cmdlines"))
            .split('\n', Qt::SkipEmptyParts);
    }
};

} // namespace

// A feed of six pages that each need yt-dlp (one missing, one slow): the
// videos' pages are read by fewer runs than there are videos, every good one
// is downloaded and the missing one fails alone, named by yt-dlp's words.
TEST_F(CliBatchReadTest, AFeedsPagesShareYtdlpRunsAndFailAlone) {
    QByteArray rss = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Feed</title>";
    const QStringList paths{"/p1", "/p2", "/gone", "/p3", "/slow?delay=1500", "/p4"};
    for (const QString &path : paths) {
        const QString name = path.section('?', 0, 0).mid(1);
        if (name != "gone")
            site.addPage("/" + name, "<!DOCTYPE html><html><head><title>Page " + name.toUtf8() +
                                         "</title></head><body><video><source src=\"/media/"
                                         "clip.mp4?n=" +
                                         name.toUtf8() +
                                         "\" type=\"video/mp4\"></video></body></html>");
        rss += "<item><title>Listed " + name.toUtf8() + "</title><link>" + site.baseUrl().toUtf8() +
               path.toUtf8() + "</link></item>";
    }
    site.addPage("/feed.xml", rss + "</channel></rss>", "application/rss+xml");

    const CliRun r =
        run({"download", site.baseUrl() + "/feed.xml", "--jobs", "1", "--to", userDir(), "--json"});
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    QStringList ended;
    for (const QByteArray &line : r.out.split('\n'))
        if (!line.trimmed().isEmpty()) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            // yt-dlp numbers the one video of a page: "Page p1 (1)".
            ended << o.value("status").toString() + " " +
                         o.value("title").toString().section(" (", 0, 0);
        }
    ended.sort();
    EXPECT_EQ(ended, (QStringList{"failed Listed gone", "ok Page p1", "ok Page p2", "ok Page p3",
                                  "ok Page p4", "ok Page slow"}))
        << r.out.constData();
    EXPECT_TRUE(r.errText().contains(
        QRegularExpression("failed: Listed gone: [^\n]*HTTP Error 404: Not Found\n")))
        << r.err.constData();
    EXPECT_EQ(userFiles().size(), 5) << userFiles().join(' ').toStdString();

    // Every page was read on standard input, by fewer runs than pages: one
    // run read several videos' pages (the missing one and the slow one,
    // whose page fetch comes late, may have runs of their own).
    QStringList lines = commandLines();
    lines.removeIf([](const QString &line) { return line.contains("--version"); });
    EXPECT_TRUE(lines.filter("127.0.0.1").isEmpty()) << lines.join('\n').toStdString();
    const QList<QStringList> runs = batches();
    EXPECT_EQ(runs.size(), lines.size());
    QStringList read;
    qsizetype most = 0;
    for (const QStringList &addresses : runs) {
        read += addresses;
        most = qMax(most, addresses.size());
    }
    QString shown;
    for (const QStringList &addresses : runs)
        shown += addresses.join(' ') + '\n';
    EXPECT_EQ(read.count(site.baseUrl() + "/feed.xml"), 1) << shown.toStdString();
    for (const QString &path : paths)
        EXPECT_EQ(read.count(site.baseUrl() + path), 1) << shown.toStdString();
    EXPECT_GE(most, 3) << shown.toStdString();
    EXPECT_LE(runs.size(), 4) << shown.toStdString();
    EXPECT_TRUE(strayProcesses().isEmpty());
}
