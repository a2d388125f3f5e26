#include "core/proxysettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

// proxy.cfg is its owner's alone from its first byte on, keeps what it does
// not know, and a warning about it quotes none of its lines.
TEST(ProxySettings, WrittenOwnerOnlyReadBackAndNeverQuoted) {
    QTemporaryDir dir;
    const QString path = dir.filePath("proxy.cfg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# mine\nprxy=http://me:s3cret@h:1\nca-file=/etc/tavrix/proxy-ca.pem\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
    QString warning;
    EXPECT_EQ(ReadProxySettings(path, &warning).mode, ProxySettings::Mode::Environment);
    EXPECT_TRUE(warning.contains("line 2")) << warning.toStdString();
    EXPECT_FALSE(warning.contains("s3cret"));

    ASSERT_TRUE(WriteProxySettings(path, {ProxySettings::Mode::Given, "http://me:pw@h:3128"}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const ProxySettings read = ReadProxySettings(path, nullptr);
    EXPECT_EQ(read.mode, ProxySettings::Mode::Given);
    EXPECT_EQ(read.url, "http://me:pw@h:3128");
    EXPECT_EQ(read.caFile, "/etc/tavrix/proxy-ca.pem"); // the hand-written line is kept
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith(
        "# mine\nprxy=http://me:s3cret@h:1\nca-file=/etc/tavrix/proxy-ca.pem\n"));

    ASSERT_TRUE(WriteProxySettings(path, {ProxySettings::Mode::None, {}}));
    EXPECT_EQ(ReadProxySettings(path, nullptr).mode, ProxySettings::Mode::None);
    ASSERT_TRUE(WriteProxySettings(path, {}));
    EXPECT_EQ(ReadProxySettings(path, nullptr).mode, ProxySettings::Mode::Environment);

    const QString fresh = dir.filePath("new/proxy.cfg"); // no folder: refused, nothing made
    EXPECT_FALSE(WriteProxySettings(fresh, {ProxySettings::Mode::None, {}}));
}
