#include "common/Settings.h"
#include "tests/support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A well-formed minisign public key (no secret key exists for it): "Ed", an 8-byte key id,
// 32 key bytes, in base64.
QString keyWithId(char id) {
    return QString::fromLatin1(
        (QByteArray("Ed") + QByteArray(8, id) + QByteArray(32, 'k')).toBase64());
}
const QString kKeyA = keyWithId('a');
const QString kKeyB = keyWithId('b');
const QString kKeyC = keyWithId('c');

QByteArray bytes(const QString &text) {
    return text.toLatin1();
}

struct Variable {
    const char *name;
    QByteArray value;
};

struct SettingsCase {
    const char *name;
    // Settings files, lowest precedence first (the system's, then the user's).
    std::vector<QByteArray> files;
    std::vector<Variable> variables;
    QString site;
    QString password;
    QStringList keys;
    bool passive;
    // One entry per problem, in order: each must be part of its problem line; "{n}" stands
    // for the path of file n.
    std::vector<QString> problems;
};

const QString kSite = QStringLiteral("ftp.marblewing.net");
const QString kPassword = QStringLiteral("updates@mwhost.org");

class SettingsTableTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTableTest, FilesThenVariables) {
    const SettingsCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    for (size_t i = 0; i < c.files.size(); ++i) {
        files.append(dir.filePath(QStringLiteral("%1/marblewing/update.conf").arg(i)));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(files.last()).path()));
        QFile file(files.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.files[i]);
    }
    files.append(dir.filePath(QStringLiteral("missing/marblewing/update.conf")));
    std::vector<std::unique_ptr<ScopedEnv>> environment;
    for (const char *name :
         {"MWUPD_SITE_HOST", "MWUPD_FTP_PASSWORD", "MWUPD_TRUSTED_KEY", "MWUPD_FTP_MODE"})
        environment.push_back(std::make_unique<ScopedEnv>(name, nullptr));
    for (const Variable &v : c.variables)
        environment.push_back(std::make_unique<ScopedEnv>(v.name, v.value.constData()));

    const Settings::Values values = Settings::read(files);
    EXPECT_EQ(values.siteHost, c.site);
    EXPECT_EQ(values.password, c.password);
    EXPECT_EQ(values.trustedKeys, c.keys);
    EXPECT_EQ(values.passiveFtpMode, c.passive);
    ASSERT_EQ(values.problems.size(), qsizetype(c.problems.size()))
        << values.problems.join(u'\n').toStdString();
    for (size_t i = 0; i < c.problems.size(); ++i) {
        QString expected = c.problems[i];
        for (qsizetype f = 0; f < files.size(); ++f)
            expected.replace(QStringLiteral("{%1}").arg(f), files[f]);
        EXPECT_TRUE(values.problems[qsizetype(i)].contains(expected))
            << values.problems[qsizetype(i)].toStdString()
            << "\nexpected: " << expected.toStdString();
    }
}

const SettingsCase kSettingsCases[] = {
    {"Defaults", {}, {}, kSite, kPassword, {}, true, {}},
    {"UserFileOverridesSystemFile",
     {"site = system.example\nftp_mode = active\npassword = admin@example.org\n",
      "site = user.example:2121\n"},
     {},
     "user.example:2121",
     "admin@example.org",
     {},
     false,
     {}},
    {"VariablesOverrideFiles",
     {"[General]\nsite = user.example\nftp_mode = active\n"},
     {{"MWUPD_SITE_HOST", "env.example"}, {"MWUPD_FTP_MODE", "Passive"}},
     "env.example",
     kPassword,
     {},
     true,
     {}},
    {"CommentsAndAnEmptyVariableLeaveTheFileValue",
     {"# site = commented.example\n#ftp_mode=active\n; site = x\npassword = file@example.org\n"},
     {{"MWUPD_FTP_PASSWORD", ""}},
     kSite,
     "file@example.org",
     {},
     true,
     {}},
    {"SeveralTrustedKeys",
     {"trusted_keys = " + bytes(kKeyA) + ", " + bytes(kKeyB) + "\n"},
     {},
     kSite,
     kPassword,
     {kKeyA, kKeyB},
     true,
     {}},
    {"TrustedKeysVariableReplacesTheFilesList",
     {"trusted_keys = " + bytes(kKeyA) + "\n"},
     {{"MWUPD_TRUSTED_KEY", bytes(kKeyC + u' ' + kKeyB)}},
     kSite,
     kPassword,
     {kKeyC, kKeyB},
     true,
     {}},
    {"MalformedKeyInAFile",
     {"trusted_keys = " + bytes(kKeyA) + "\n", "trusted_keys = " + bytes(kKeyB) + ",RWQnot\n"},
     {},
     kSite,
     kPassword,
     {kKeyA},
     true,
     {"Settings file {1}, key trusted_keys: \"RWQnot\" is not a minisign public key"}},
    {"KeyOfTheWrongAlgorithm",
     {},
     {{"MWUPD_TRUSTED_KEY", (QByteArray("Xx") + QByteArray(40, 'k')).toBase64()}},
     kSite,
     kPassword,
     {},
     true,
     {"Environment variable MWUPD_TRUSTED_KEY: \""}},
    {"UnknownMode",
     {"ftp_mode = extended\n"},
     {{"MWUPD_FTP_MODE", "fast"}},
     kSite,
     kPassword,
     {},
     true,
     {"Settings file {0}, key ftp_mode: \"extended\" is not an FTP mode (passive or active)",
      "Environment variable MWUPD_FTP_MODE: \"fast\" is not an FTP mode"}},
    {"LineBreaks",
     {"password = a\\r\\nPORT 1,2,3,4,5,6\n"},
     {{"MWUPD_SITE_HOST", "good.example\nbad"}, {"MWUPD_TRUSTED_KEY", bytes(kKeyA + "\n" + kKeyB)}},
     kSite,
     kPassword,
     {},
     true,
     {"Settings file {0}, key password: the value contains a line break",
      "Environment variable MWUPD_SITE_HOST: the value contains a line break",
      "Environment variable MWUPD_TRUSTED_KEY: the value contains a line break"}},
    {"SiteForms",
     {"site = [::1]:2121\n"},
     {{"MWUPD_SITE_HOST", "fe80::1"}},
     "fe80::1",
     kPassword,
     {},
     true,
     {}},
    {"MalformedSites",
     {"site = host/pub\n", "site = host:0\n", "site = host:21:22\n"},
     {{"MWUPD_SITE_HOST", "[::1"}},
     kSite,
     kPassword,
     {},
     true,
     {"Settings file {0}, key site: \"host/pub\" is not a host or host:port",
      "Settings file {1}, key site: \"host:0\" is not a host or host:port (the port",
      "Settings file {2}, key site: \"host:21:22\" is not a host or host:port.",
      "Environment variable MWUPD_SITE_HOST: \"[::1\" is not a host"}},
    {"UnknownKeyAndSection",
     {"trusted_key = " + bytes(kKeyA) + "\n[marblewing]\nsite = x.example\n"},
     {},
     kSite,
     kPassword,
     {},
     true,
     {"Settings file {0}, key marblewing/site: not a setting of this program (site, password, "
      "trusted_keys, ftp_mode)",
      "Settings file {0}, key trusted_key: not a setting"}},
    {"CommasOutsideTheKeyList",
     {"password = a,b\n", "site = \"x.example\"\n"},
     {},
     "x.example",
     kPassword,
     {},
     true,
     {"Settings file {0}, key password: the value holds commas; put it in double quotes"}},
    {"NotAnIniFile",
     {"just some words\nsite = x.example\n"},
     {},
     "x.example",
     kPassword,
     {},
     true,
     {"Settings file {0} is not a valid settings file"}},
};

INSTANTIATE_TEST_SUITE_P(Sources, SettingsTableTest, ::testing::ValuesIn(kSettingsCases),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(SettingsFilesTest, SystemDirectoriesThenTheUsers) {
    const ScopedEnv system("XDG_CONFIG_DIRS", "/first:relative:/second");
    const ScopedEnv user("XDG_CONFIG_HOME", "/home/u/conf");
    EXPECT_EQ(Settings::standardFiles(),
              QStringList({"/second/marblewing/update.conf", "/first/marblewing/update.conf",
                           "/home/u/conf/marblewing/update.conf"}));

    const ScopedEnv noSystem("XDG_CONFIG_DIRS", "");
    const ScopedEnv relativeUser("XDG_CONFIG_HOME", "conf");
    const ScopedEnv home("HOME", "/home/v");
    EXPECT_EQ(Settings::standardFiles(), QStringList({"/etc/xdg/marblewing/update.conf",
                                                      "/home/v/.config/marblewing/update.conf"}));
}

} // namespace

namespace {

// The example file that ships with the program, as it is and with every setting switched on.
TEST(SettingsFilesTest, ExampleFileReadsWithoutProblems) {
    QFile example(QStringLiteral(MW_SOURCE_DIR "/data/update.conf.example"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    const QByteArray text = example.readAll();
    QByteArray uncommented;
    for (const QByteArray &line : text.split('\n'))
        uncommented += (line.startsWith('#') && line.contains('=') ? line.mid(1) : line) + '\n';
    ASSERT_NE(uncommented, text);
    QTemporaryDir dir;
    for (const QByteArray &content : {text, uncommented}) {
        const QString path = dir.filePath(QString::number(qHash(content)) + ".conf");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const ScopedEnv noVariable("MWUPD_FTP_MODE", nullptr);
        const Settings::Values values = Settings::read({path});
        EXPECT_TRUE(values.problems.isEmpty()) << values.problems.join(u'\n').toStdString();
        EXPECT_EQ(values.siteHost, kSite);
        EXPECT_TRUE(values.passiveFtpMode);
    }
}

} // namespace
