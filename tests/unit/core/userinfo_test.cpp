#include "core/userinfo.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *text;
    const char *shown;
};

// Every address in a text loses its userinfo and nothing else; text that
// only looks like one is left alone.
TEST(UserInfoTest, AddressesLoseTheirCredentialsAndNothingElse) {
    const Case cases[] = {
        {"http://user:pw@host/page", "http://host/page"},
        {"https://user@host:8080/a?b=c#d", "https://host:8080/a?b=c#d"},
        {"http://:pw@host/", "http://host/"},
        {"http://u:p%40ss@[::1]:80/x", "http://[::1]:80/x"},
        {"http://u:p@ss@host/x", "http://host/x"}, // an unencoded "@" in the password
        {"http://u:pä$!&'()*+,;=~@host", "http://host"},
        {"Error: cannot fetch http://a:b@h/1 or ftp://c:d@h/2.",
         "Error: cannot fetch http://h/1 or ftp://h/2."},
        {"{\"url\":\"http://a:b@h/x\",\"b\":\"y@z\"}", "{\"url\":\"http://h/x\",\"b\":\"y@z\"}"},
        {"yt-dlp -- http://a:b@h/x\r\nnext", "yt-dlp -- http://h/x\r\nnext"},
        {"http://host/a@b?c=d@e#f@g", "http://host/a@b?c=d@e#f@g"}, // "@" past the authority
        {"http://host and mail me@example.org", "http://host and mail me@example.org"},
        {"user:pw@host", "user:pw@host"}, // no scheme, no address
        {"", ""},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(WithoutUserInfo(text), QString::fromUtf8(c.shown)) << c.text;
        EXPECT_EQ(WithoutUserInfo(text.toUtf8()), QByteArray(c.shown)) << c.text;
        EXPECT_EQ(HasUserInfo(text), text != QString::fromUtf8(c.shown)) << c.text;
    }
}

} // namespace
