// The encryption settings: the mode, pinned fingerprints as openssl prints them (and as
// people copy them), and the CA file, through the settings reader.
#include "common/core/Settings.h"
#include "common/core/TlsSettings.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace {

// Upper-case pairs with colons are also the form formatTlsFingerprint must return. The settings
// test below pastes this text into a configuration line.
const char *const kColons = "DF:38:D3:EE:D0:AF:3E:94:99:62:A6:F3:78:C5:0B:F7:07:30:62:DF:90:39:E7:"
                            "D7:FD:A1:C7:B4:ED:4D:05:27";
// The same digest as kColons in binary: 64 hex digits make 32 bytes.
const QByteArray kDigest =
    QByteArray::fromHex("DF38D3EED0AF3E949962A6F378C50BF7073062DF9039E7D7FDA1C7B4ED4D0527");

struct FingerprintCase {
    const char *text;
    bool valid;
};

class Fingerprints : public ::testing::TestWithParam<FingerprintCase> {};

// The accepted texts all spell one digest, so a single expected value serves them. Formatting must
// give kColons back whatever the letter case, colons or label of the input.
TEST_P(Fingerprints, ReadAsOpensslPrintsThem) {
    const std::optional<QByteArray> digest =
        parseTlsFingerprint(QString::fromLatin1(GetParam().text));
    // Fatal, so a wrong verdict ends the case before the digest is looked at; refused texts have
    // no digest to compare.
    ASSERT_EQ(digest.has_value(), GetParam().valid);
    if (digest) {
        EXPECT_EQ(*digest, kDigest);
        EXPECT_EQ(formatTlsFingerprint(*digest), QLatin1String(kColons));
    }
}

// Accepted are pairs with colons in either letter case, bare digits, and a line with its label up
// to the equals sign. Colons stand between all pairs or nowhere: the last two texts have the right
// digits and are refused for their colons.
INSTANTIATE_TEST_SUITE_P(
    Texts, Fingerprints,
    ::testing::Values(
        FingerprintCase{kColons, true},
        FingerprintCase{"df:38:d3:ee:d0:af:3e:94:99:62:a6:f3:78:c5:0b:f7:07:30:62:df:90:39:e7:d7:"
                        "fd:a1:c7:b4:ed:4d:05:27",
                        true},
        FingerprintCase{"DF38D3EED0AF3E949962A6F378C50BF7073062DF9039E7D7FDA1C7B4ED4D0527", true},
        FingerprintCase{"sha256 Fingerprint=DF:38:D3:EE:D0:AF:3E:94:99:62:A6:F3:78:C5:0B:F7:07:30:"
                        "62:DF:90:39:E7:D7:FD:A1:C7:B4:ED:4D:05:27",
                        true},
        // Too short (a SHA-1 fingerprint), a letter that is no hex digit, a colon out of
        // place, mixed colons.
        FingerprintCase{"DF:38:D3:EE:D0:AF:3E:94:99:62:A6:F3:78:C5:0B:F7:07:30:62:DF", false},
        FingerprintCase{"DG38D3EED0AF3E949962A6F378C50BF7073062DF9039E7D7FDA1C7B4ED4D0527", false},
        FingerprintCase{"D:F38:D3:EE:D0:AF:3E:94:99:62:A6:F3:78:C5:0B:F7:07:30:62:DF:90:39:E7:D7:"
                        "FD:A1:C7:B4:ED:4D:05:27",
                        false},
        FingerprintCase{"DF38:D3EED0AF3E949962A6F378C50BF7073062DF9039E7D7FDA1C7B4ED4D0527",
                        false}));

TEST(TlsSettings, FileAndVariablesSetModePinsAndCaFile) {
    Settings::Snapshot snapshot;
    EXPECT_EQ(snapshot.ftpTls, FtpTlsMode::Auto);
    // "Require" with a capital shows that the mode is read without regard to case. The two pins
    // are separated by a comma with spaces around it, and are written in different forms.
    Settings::readFileText(
        QStringLiteral("update.conf"),
        QByteArray("ftp_tls = Require\ntls_ca_file = /etc/ssl/site-ca.pem\n"
                   "tls_fingerprint = ") +
            kColons + " , df38d3eed0af3e949962a6f378c50bf7073062df9039e7d7fda1c7b4ed4d0527\n",
        snapshot);
    EXPECT_TRUE(snapshot.problems.isEmpty()) << snapshot.problems.join('\n').toStdString();
    EXPECT_EQ(snapshot.ftpTls, FtpTlsMode::Require);
    EXPECT_EQ(snapshot.tlsCaFile, QStringLiteral("/etc/ssl/site-ca.pem"));
    // Both spellings give the same digest, and the duplicate is kept: two pins in, two entries
    // out.
    EXPECT_EQ(snapshot.tlsFingerprints, QList<QByteArray>({kDigest, kDigest}));

    // The variables stay set until the end of the test, so the read below sees them. One value is
    // good and two are bad: "00" is a single byte, far short of 32, and the CA path is relative.
    const ScopedEnv mode("MWUPD_FTP_TLS", "off");
    const ScopedEnv pins("MWUPD_TLS_FINGERPRINT", "00");
    const ScopedEnv ca("MWUPD_TLS_CA_FILE", "certs/ca.pem");
    const Settings::Snapshot read = Settings::read({});
    // Problems with the other two variables do not keep the valid mode from taking effect.
    EXPECT_EQ(read.ftpTls, FtpTlsMode::Off);
    // Joined into one text, so that the checks depend neither on the order of the problems nor on
    // their number.
    const QString problems = read.problems.join('\n');
    EXPECT_TRUE(problems.contains(QStringLiteral(
        "Environment variable MWUPD_TLS_FINGERPRINT: \"00\" is not a SHA-256 fingerprint")))
        << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral(
        "Environment variable MWUPD_TLS_CA_FILE: \"certs/ca.pem\" is not an absolute path")));
}

TEST(TlsSettings, UnknownModeIsAProblemOfItsLine) {
    Settings::Snapshot snapshot;
    Settings::readFileText(QStringLiteral("update.conf"), "\nftp_tls = yes\n", snapshot);
    ASSERT_EQ(snapshot.problems.size(), 1);
    EXPECT_TRUE(snapshot.problems[0].contains(QStringLiteral(
        "line 2, key ftp_tls: \"yes\" is not an encryption mode (auto, require or off).")))
        << snapshot.problems[0].toStdString();
    // A refused value leaves the default mode in place.
    EXPECT_EQ(snapshot.ftpTls, FtpTlsMode::Auto);
}

} // namespace
