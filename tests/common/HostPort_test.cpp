/*
 * Checks the parsing of host and port text and the splitting of site entries. parseHostPort reads
 * a name or address with an optional port and reports either the parts or which part was at fault.
 * parseHostName accepts a bare IPv6 address as well. splitSiteEntry only cuts an entry into host
 * text and directory, leaving a port or brackets in the host part.
 */
#include "common/core/HostPort.h"

#include <gtest/gtest.h>

namespace {

// A refused text is expected to leave host empty and port 0, whichever part was at fault.
struct HostPortCase {
    const char *text;
    const char *host; // nullptr: refused
    quint16 port;
    HostPortFault fault;
};

TEST(HostPort, ReadsNamesAddressesAndPorts) {
    const HostPortCase cases[] = {
        {"ftp.example.org", "ftp.example.org", 0, HostPortFault::None},
        {"ftp.example.org.", "ftp.example.org.", 0, HostPortFault::None},
        {"localhost:2121", "localhost", 2121, HostPortFault::None},
        {"x-1.a2.example:65535", "x-1.a2.example", 65535, HostPortFault::None},
        {"127.0.0.1:21", "127.0.0.1", 21, HostPortFault::None},
        {"[::1]", "::1", 0, HostPortFault::None},
        {"[::ffff:10.1.2.3]:2121", "::ffff:10.1.2.3", 2121, HostPortFault::None},
        {"", nullptr, 0, HostPortFault::Host},
        {":21", nullptr, 0, HostPortFault::Host},
        {"a]b[c", nullptr, 0, HostPortFault::Host},
        {"[x]:21", nullptr, 0, HostPortFault::Host},
        {"[::1", nullptr, 0, HostPortFault::Host},
        {"[::1]x", nullptr, 0, HostPortFault::Host},
        {"[fe80::1%eth0]", nullptr, 0, HostPortFault::Host},
        {"::1", nullptr, 0, HostPortFault::Host}, // an IPv6 address needs its brackets here
        {"1.2.3", nullptr, 0, HostPortFault::Host},
        {"256.1.1.1", nullptr, 0, HostPortFault::Host},
        {"010.1.1.1", nullptr, 0, HostPortFault::Host},
        {"-a.example", nullptr, 0, HostPortFault::Host},
        {"a-.example", nullptr, 0, HostPortFault::Host},
        {"a..example", nullptr, 0, HostPortFault::Host},
        {"under_score.example", nullptr, 0, HostPortFault::Host},
        {" host", nullptr, 0, HostPortFault::Host},
        {"host/pub", nullptr, 0, HostPortFault::Host},
        {"m\xfcller.example", nullptr, 0, HostPortFault::Host},
        {"host:", nullptr, 0, HostPortFault::Port},
        {"host:0", nullptr, 0, HostPortFault::Port},
        {"host:65536", nullptr, 0, HostPortFault::Port},
        {"host:+21", nullptr, 0, HostPortFault::Port},
        {"host:21:22", nullptr, 0, HostPortFault::Port},
        {"[::1]:", nullptr, 0, HostPortFault::Port},
    };
    for (const HostPortCase &c : cases) {
        const HostPort parsed = parseHostPort(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.fault, c.fault) << c.text;
        // fromLatin1 turns nullptr into a null QString, which compares equal to an empty one, so
        // refused cases need no branch of their own.
        EXPECT_EQ(parsed.host, QString::fromLatin1(c.host)) << c.text;
        EXPECT_EQ(parsed.port, c.port) << c.text;
    }
    // A DNS label may hold 63 characters; the next line goes one over.
    EXPECT_TRUE(parseHostPort(QString(63, u'a') + QStringLiteral(".example")).ok());
    EXPECT_FALSE(parseHostPort(QString(64, u'a') + QStringLiteral(".example")).ok());
    // Each label has 49 characters and would pass alone, so it is the total of 6 * 50 that gets
    // this name refused.
    EXPECT_FALSE(parseHostPort((QString(49, u'a') + u'.').repeated(6)).ok()); // 300 characters
}

TEST(HostPort, HostNamePropertyAlsoTakesABareIpv6Address) {
    const HostPort bare = parseHostName(u"fe80::1");
    EXPECT_TRUE(bare.ok());
    EXPECT_EQ(bare.host, QStringLiteral("fe80::1"));
    EXPECT_EQ(bare.port, 0);
    // "::" may stand only once in an IPv6 address.
    EXPECT_EQ(parseHostName(u"fe80::1::2").fault, HostPortFault::Host);
    EXPECT_EQ(parseHostName(u"[::1]:2121").port, 2121);
    EXPECT_EQ(parseHostName(u"a]b[c").fault, HostPortFault::Host);
}

// Slashes before the host are dropped, and the first slash after it opens the directory and stays
// in it: "//srv//pub/" gives "srv" and "//pub/". Without such a slash the directory is empty.
TEST(SplitSiteEntry, TakesTheHostAndTheDirectoryAfterIt) {
    const struct {
        const char *entry, *host, *directory;
    } cases[] = {
        {"srv/pub/marblewing", "srv", "/pub/marblewing"},
        {"srv", "srv", ""},
        {"/srv/pub", "srv", "/pub"},
        {"//srv//pub/", "srv", "//pub/"},
        {"127.0.0.1:2121/pub", "127.0.0.1:2121", "/pub"},
        {"[::1]:2121/pub", "[::1]:2121", "/pub"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        const SiteEntryParts parts = splitSiteEntry(QString::fromLatin1(c.entry));
        EXPECT_EQ(parts.host, QString::fromLatin1(c.host)) << c.entry;
        EXPECT_EQ(parts.directory, QString::fromLatin1(c.directory)) << c.entry;
    }
    // The directory has 301 characters with its slash and is cut to 255, the slash counted.
    const QString longDirectory = u'/' + QString(300, u'd');
    EXPECT_EQ(splitSiteEntry(QStringLiteral("h") + longDirectory).directory,
              longDirectory.left(255));
}

} // namespace
