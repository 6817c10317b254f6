// The settings' site as a user writes it: as the site list shows an entry, or as an ftp://
// URL; a directory given replaces the default one, and a refusal names the part that is
// wrong.

#include "common/core/Settings.h"
#include "common/core/SiteSetting.h"
#include "tests/support/ScopedEnv.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct SiteCase {
    const char *text;
    const char *hostPort;  // nullptr: refused
    const char *directory; // or the part the refusal names
};

const SiteCase kSites[] = {
    {"127.0.0.1:38259", "127.0.0.1:38259", ""},
    {"127.0.0.1:38259/pub/marblewing", "127.0.0.1:38259", "/pub/marblewing"},
    {"ftp://127.0.0.1:38259", "127.0.0.1:38259", ""},
    {"FTP://updates.example.org/mirror/mw/", "updates.example.org", "/mirror/mw/"},
    {"ftp://[::1]:2121/pub", "[::1]:2121", "/pub"},
    {"host.example/", "host.example", "/"},
    {"http://host.example/pub", nullptr, "scheme http://"},
    {"ftps://host.example", nullptr, "scheme ftps://"},
    {"host.example:ftp", nullptr, "the port \"ftp\" is not a number"},
    {"host.example:/pub", nullptr, "no port follows the colon"},
    {"ftp://", nullptr, "names no host"},
    {"/pub/marblewing", nullptr, "names no host"},
    {"anonymous@host.example", nullptr, "holds '@'"},
    {"host_name.example", nullptr, "holds '_'"},
    {"-host.example", nullptr, "is neither a host name nor an IPv4 address"},
    {"::1", nullptr, "stands in brackets, as in [::1]"},
    {"[::1]x", nullptr, "only :port may follow"},
};

TEST(SiteSetting, EntriesAndUrlsAreTakenAndRefusalsNameTheWrongPart) {
    for (const SiteCase &c : kSites) {
        SCOPED_TRACE(c.text);
        const SiteSetting site = parseSiteSetting(QString::fromLatin1(c.text));
        if (c.hostPort) {
            EXPECT_EQ(site.problem.toStdString(), "");
            EXPECT_EQ(site.hostPort.toStdString(), c.hostPort);
            EXPECT_EQ(site.directory.toStdString(), c.directory);
        } else {
            EXPECT_TRUE(site.problem.contains(QLatin1String(c.directory)))
                << site.problem.toStdString();
            EXPECT_FALSE(site.problem.contains(QLatin1String("65535")) &&
                         !QByteArray(c.directory).contains("port"))
                << site.problem.toStdString();
        }
    }
    EXPECT_TRUE(parseSiteSetting(QStringLiteral("h/") + QString(255, u'd'))
                    .problem.contains(QLatin1String("longer than 255")));
}

// The directory of the value replaces /pub/marblewing in the default site entry; a value
// without one keeps it.
TEST(SiteSetting, TheDirectoryGivenReplacesTheDefaultOne) {
    const ScopedEnv noKey("MWUPD_TRUSTED_KEY", nullptr);
    for (const auto &[value, entry] :
         {std::pair{"ftp://127.0.0.1:2121/mirror", "127.0.0.1:2121/mirror"},
          std::pair{"127.0.0.1:2121", "127.0.0.1:2121/pub/marblewing"}}) {
        const ScopedEnv site("MWUPD_SITE_HOST", value);
        EXPECT_EQ(Settings::read({}).defaultSiteEntry().toStdString(), entry);
    }
}

} // namespace
