// extras.cfg: the defaults of a download's subtitles and chapters.
#include "core/extrassettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Write(const QString &path, const QByteArray &text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray Read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Defaults without a file; a written choice reads back; hand-written lines
// and comments survive a write; a line not understood is named.
TEST(ExtrasSettings, ReadWriteAndKeep) {
    QTemporaryDir dir;
    const QString path = dir.filePath("extras.cfg");
    QString warning;
    EXPECT_EQ(ReadExtrasSettings(path, &warning), ExtrasChoice{});
    EXPECT_TRUE(warning.isEmpty());

    Write(path, "# mine\nsubtitles = en, de\nchapters=0\nother=1\n");
    ExtrasChoice read = ReadExtrasSettings(path, &warning);
    EXPECT_EQ(read.subtitles, QStringList({"en", "de"}));
    EXPECT_FALSE(read.chapters);
    EXPECT_TRUE(warning.contains("other=1")) << warning.toStdString();

    ExtrasChoice choice;
    choice.subtitles = {"all"};
    choice.automaticCaptions = true;
    choice.splitChapters = true;
    choice.sponsor.mode = SponsorChoice::Mode::Cut;
    choice.sponsor.categories = {"sponsor", "intro"};
    choice.sponsor.api = "http://127.0.0.1:8080/sb";
    ASSERT_TRUE(WriteExtrasSettings(path, choice));
    EXPECT_TRUE(Read(path).startsWith("# mine\nsubtitles=all\nchapters=1\nother=1\n"))
        << Read(path).constData();
    warning.clear();
    read = ReadExtrasSettings(path, &warning);
    EXPECT_EQ(read, choice);

    // The saved queue item keeps the sponsor choice too.
    EXPECT_EQ(ExtrasFromJson(ExtrasToJson(choice)), choice);

    Write(path, "subtitles=en;rm\nautosubs=yes\nsponsor=skip\nsponsorcategories=ads\n"
                "sponsorapi=file:///etc\n");
    read = ReadExtrasSettings(path, &warning);
    EXPECT_TRUE(read.subtitles.isEmpty());
    EXPECT_FALSE(read.automaticCaptions);
    EXPECT_EQ(read.sponsor, SponsorChoice{});
    EXPECT_FALSE(warning.isEmpty());
}
