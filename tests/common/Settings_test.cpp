/*
 * Checks how settings are gathered: the standard paths are worked out from the environment, files
 * are read in the given order with later values winning, and MWUPD_ variables come on top. Tests
 * that read settings write their files into a temporary directory, fix variables through ScopedEnv
 * objects, then take a Settings::Snapshot and compare its values and problem texts. A rejected
 * entry becomes a problem and leaves the earlier value standing, and any problem makes the
 * snapshot unusable. Since a missing trusted key is itself a problem, tests of other settings
 * supply one. The trust tests change modes, owners and links on the way to a file and expect it to
 * be ignored as a whole where another user could interfere.
 */
#include "common/core/Settings.h"
#include "tests/support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A well-formed minisign public key (no secret key exists for it): "Ed", an 8-byte key id,
// 32 key bytes, in base64.
QString keyWithId(char id) {
    // 2 + 8 + 32 = 42 bytes encode to 56 characters without padding; the id letter alone makes the
    // keys differ.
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
    // Passed on through constData(), so an empty value here sets an empty variable, which is not
    // the same as an unset one.
    QByteArray value;
};

struct SettingsCase {
    // Also becomes part of the test's name in GoogleTest, so it must be unique and hold only
    // letters, digits or underscores.
    const char *name;
    // Settings files, lowest precedence first (the system's, then the user's). Unless
    // baseKey is false, a system file that trusts kBaseKey comes before them.
    std::vector<QByteArray> files;
    std::vector<Variable> variables;
    QString site;
    QString password;
    // In the order of the source that won: the lists are compared as sequences, and keys from
    // several sources are not merged.
    QStringList keys;
    bool passive;
    // One entry per problem, in order: each must be part of its problem line; "{n}" stands
    // for the path of file n, "{user}" for the user's file (the last of the list).
    std::vector<QString> problems;
    // False only where the case itself is about having no key; otherwise the added file keeps that
    // problem out of the list.
    bool baseKey = true;
};

// These constants have to stand above kSettingsCases. Objects at namespace scope are initialised
// in the order of their definition within a file, so a table placed earlier would copy strings
// that are not constructed yet.
const QString kSite = QStringLiteral("ftp.marblewing.net");
const QString kPassword = QStringLiteral("updates@mwhost.org");
const QString kBaseKey = keyWithId('z');
const QStringList kBase = {kBaseKey};

class SettingsTableTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTableTest, FilesThenVariables) {
    const SettingsCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<QByteArray> contents = c.files;
    // Goes in front, so a case's own trusted_keys line overrides it, and the index of each of the
    // case's files moves up by one.
    if (c.baseKey)
        contents.insert(contents.begin(), "trusted_keys = " + bytes(kBaseKey) + "\n");
    QStringList files;
    for (size_t i = 0; i < contents.size(); ++i) {
        // Each file gets a numbered directory, so equal file names do not collide and the problem
        // texts tell them apart.
        files.append(dir.filePath(QStringLiteral("%1/marblewing/update.conf").arg(i)));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(files.last()).path()));
        // Scoped to the loop body: its destructor flushes and closes the file before
        // Settings::read opens it.
        QFile file(files.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents[i]);
    }
    // A path that does not exist must cause no problem of its own. It takes the user's place at
    // the end, so {user} stands for this path and not for the case's last file.
    files.append(dir.filePath(QStringLiteral("missing/marblewing/update.conf")));
    std::vector<std::unique_ptr<ScopedEnv>> environment;
    // Values set in the shell that runs the tests would override the files, so these are unset
    // before the case's own are set.
    for (const char *name : {"MWUPD_SITE_HOST", "MWUPD_FTP_PASSWORD", "MWUPD_TRUSTED_KEY",
                             "MWUPD_FTP_MODE", "MWUPD_MAX_UPDATE_SIZE"})
        environment.push_back(std::make_unique<ScopedEnv>(name, nullptr));
    for (const Variable &v : c.variables)
        environment.push_back(std::make_unique<ScopedEnv>(v.name, v.value.constData()));

    const Settings::Snapshot values = Settings::read(files);
    EXPECT_EQ(values.siteHost, c.site);
    EXPECT_EQ(values.password, c.password);
    EXPECT_EQ(values.trustedKeys, c.keys);
    EXPECT_EQ(values.passiveFtpMode, c.passive);
    ASSERT_EQ(values.problems.size(), qsizetype(c.problems.size()))
        << values.problems.join(u'\n').toStdString();
    EXPECT_EQ(values.usable(), c.problems.empty());
    // Skips the added key file: with it, {0} becomes files[1] and {1} becomes files[2]; without
    // it, {0} is files[0].
    const qsizetype first = c.baseKey ? 1 : 0;
    for (size_t i = 0; i < c.problems.size(); ++i) {
        QString expected = c.problems[i];
        expected.replace(QStringLiteral("{user}"), files.last());
        for (qsizetype f = first; f < files.size(); ++f)
            expected.replace(QStringLiteral("{%1}").arg(f - first), files[f]);
        EXPECT_TRUE(values.problems[qsizetype(i)].contains(expected))
            << values.problems[qsizetype(i)].toStdString()
            << "\nexpected: " << expected.toStdString();
    }
}

// One bad key discards its whole list: in MalformedKeyInAFile, file 1 holds kKeyB and RWQnot, so
// kKeyA of file 0 stays. The explicit 15 in ControlCharacters keeps the NUL byte, at which a plain
// C string would end. In LinesOutsideTheGrammar the unknown section is reported, yet the site line
// after it still counts. MalformedSites ends at [::1]:2121, the last well-formed site, since the
// broken variable does not replace it. In EightBitPasswordPassesThrough the bytes c3 bc stay two
// Latin-1 characters and are not decoded to one letter.
const SettingsCase kSettingsCases[] = {
    {"Defaults", {}, {}, kSite, kPassword, kBase, true, {}},
    {"UserFileOverridesSystemFile",
     {"site = system.example\nftp_mode = active\npassword = admin@example.org\n",
      "site = user.example:2121\n"},
     {},
     "user.example:2121",
     "admin@example.org",
     kBase,
     false,
     {}},
    {"VariablesOverrideFiles",
     {"[General]\nsite = user.example\nftp_mode = active\n"},
     {{"MWUPD_SITE_HOST", "env.example"}, {"MWUPD_FTP_MODE", "Passive"}},
     "env.example",
     kPassword,
     kBase,
     true,
     {}},
    {"CommentsBlanksAndAnEmptyVariableLeaveTheFileValue",
     {"# site = commented.example\n#ftp_mode=active\n  ; site = x\n\n \t\n"
      "\tpassword\t=\tfile@example.org \n[General]\n"},
     {{"MWUPD_FTP_PASSWORD", ""}},
     kSite,
     "file@example.org",
     kBase,
     true,
     {}},
    {"ByteOrderMarkAndCarriageReturns",
     {"\xEF\xBB\xBF[General]\r\nsite = bom.example\r\n"},
     {},
     "bom.example",
     kPassword,
     kBase,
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
    {"NoTrustedKey",
     {"site = x.example\n", "trusted_keys = \"\"\n"},
     {{"MWUPD_TRUSTED_KEY", ""}},
     "x.example",
     kPassword,
     {},
     true,
     {"Settings file {user}, key trusted_keys: no trusted key is set, so no update can be "
      "verified. Set it (or MWUPD_TRUSTED_KEY) to the publisher's minisign public key"},
     false},
    {"MalformedKeyInAFile",
     {"trusted_keys = " + bytes(kKeyA) + "\n", "trusted_keys = " + bytes(kKeyB) + ",RWQnot\n"},
     {},
     kSite,
     kPassword,
     {kKeyA},
     true,
     {"Settings file {1}, line 1, key trusted_keys: \"RWQnot\" is not a minisign public key"}},
    {"MalformedKeyIsTheOnlyProblemWithoutAKey",
     {"trusted_keys = RWQnot\n"},
     {},
     kSite,
     kPassword,
     {},
     true,
     {"Settings file {0}, line 1, key trusted_keys: \"RWQnot\" is not a minisign public key"},
     false},
    {"KeyOfTheWrongAlgorithm",
     {},
     {{"MWUPD_TRUSTED_KEY", (QByteArray("Xx") + QByteArray(40, 'k')).toBase64()}},
     kSite,
     kPassword,
     kBase,
     true,
     {"Environment variable MWUPD_TRUSTED_KEY: \""}},
    {"UnknownMode",
     {"ftp_mode = extended\n"},
     {{"MWUPD_FTP_MODE", "fast"}},
     kSite,
     kPassword,
     kBase,
     true,
     {"Settings file {0}, line 1, key ftp_mode: \"extended\" is not an FTP mode (passive or "
      "active)",
      "Environment variable MWUPD_FTP_MODE: \"fast\" is not an FTP mode"}},
    {"ControlCharacters",
     {QByteArray("password = a\0b\n", 15), "password = a\rPORT 1,2,3,4,5,6\npassword = \"a\tb\"\n",
      "# a comment\x01\n"},
     {{"MWUPD_SITE_HOST", "good.example\nbad"},
      {"MWUPD_TRUSTED_KEY", bytes(kKeyA + "\n" + kKeyB)},
      {"MWUPD_FTP_PASSWORD", "x\x1by"}},
     kSite,
     kPassword,
     kBase,
     true,
     {"Settings file {0}, line 1: \"password = a\\x00b\" holds a control character.",
      "Settings file {1}, line 1: \"password = a\\x0dPORT 1,2,3,4,5,6\" holds a control "
      "character.",
      "Settings file {1}, line 2, key password: the value contains a control character.",
      "Settings file {2}, line 1: \"# a comment\\x01\" holds a control character.",
      "Environment variable MWUPD_SITE_HOST: the value contains a line break",
      "Environment variable MWUPD_FTP_PASSWORD: the value contains a control character",
      "Environment variable MWUPD_TRUSTED_KEY: the value contains a line break"}},
    {"SiteForms",
     {"site = [::1]:2121\n"},
     {{"MWUPD_SITE_HOST", "127.0.0.1:2100"}},
     "127.0.0.1:2100",
     kPassword,
     kBase,
     true,
     {}},
    {"MalformedSites",
     {"site = sftp://host/pub\nsite = host:0\nsite = host:21:22\n",
      "site = a]b[c\nsite = [x]:21\nsite=@Rect(1 2 3 4)\nsite = fe80::1\nsite = [::1]:2121\n"},
     {{"MWUPD_SITE_HOST", "[::1"}},
     "[::1]:2121",
     kPassword,
     kBase,
     true,
     {"Settings file {0}, line 1, key site: \"sftp://host/pub\" is not a site: it names the "
      "scheme sftp://, and a site is reached by ftp:// only.",
      "Settings file {0}, line 2, key site: \"host:0\" is not a site: the port \"0\" is not a "
      "number from 1 to 65535.",
      "Settings file {0}, line 3, key site: \"host:21:22\" is not a site: the port \"21:22\"",
      "Settings file {1}, line 1, key site: \"a]b[c\" is not a site: the host \"a]b[c\" holds "
      "']', '[', which no host name has",
      "Settings file {1}, line 2, key site: \"[x]:21\" is not a site: x in brackets is not an "
      "IPv6 address.",
      "Settings file {1}, line 3, key site: \"@Rect(1 2 3 4)\" is not a site: the host "
      "\"@Rect(1 2 3 4)\" holds '@', '(', a blank, ')'",
      "Settings file {1}, line 4, key site: \"fe80::1\" is not a site: an IPv6 address stands "
      "in brackets, as in [fe80::1].",
      "Environment variable MWUPD_SITE_HOST: \"[::1\" is not a site: the bracket after the "
      "IPv6 address is missing."}},
    {"LinesOutsideTheGrammar",
     {"# set the \"site\nsite = x.example\nftp_mode = active\n",
      "pass\"x = 1\npassword = secret\n[#old]\nsite = y.example\n",
      "trusted_key = " + bytes(kKeyA) + "\n[marblewing]\njust some words\n = value\n"},
     {},
     "y.example",
     "secret",
     kBase,
     false,
     {"Settings file {1}, line 1, key pass\"x: not a setting of this program (site, password, "
      "trusted_keys, ftp_mode, ftp_tls, tls_fingerprint, tls_ca_file, max_update_size, "
      "retry_for).",
      "Settings file {1}, line 3: \"[#old]\" is not a section this program reads (only "
      "[General]).",
      "Settings file {2}, line 1, key trusted_key: not a setting of this program",
      "Settings file {2}, line 2: \"[marblewing]\" is not a section this program reads",
      "Settings file {2}, line 3: \"just some words\" is not key = value, a comment or "
      "[General].",
      "Settings file {2}, line 4: \" = value\" names no key."}},
    {"QuotedValues",
     {"password = \"a, \\\"b\\\" \\\\ c \"\nsite = \"q.example\"\n",
      "password = \"x\\q\"\npassword = \"open\npassword = \"x\" y\npassword = ab\"c\n"},
     {},
     "q.example",
     "a, \"b\" \\ c ",
     kBase,
     true,
     {"Settings file {1}, line 1, key password: a quoted value knows only the escapes \\\" and "
      "\\\\.",
      "Settings file {1}, line 2, key password: the value's double quote is not closed.",
      "Settings file {1}, line 3, key password: something follows the value's closing quote.",
      "Settings file {1}, line 4, key password: a double quote stands inside a value that is "
      "not quoted"}},
    {"EightBitPasswordPassesThrough",
     {"password = m\xc3\xbcller\n"},
     {},
     kSite,
     QString::fromLatin1("m\xc3\xbcller"),
     kBase,
     true,
     {}},
};

// The suffix taken from each case's name lets a failing row be recognised and selected by filter,
// which a bare index would make hard.
INSTANTIATE_TEST_SUITE_P(Sources, SettingsTableTest, ::testing::ValuesIn(kSettingsCases),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// A file that stands but cannot be read, and one too large to be a settings file.
TEST(SettingsFilesTest, UnreadableFilesAreProblems) {
    QTemporaryDir dir;
    const QString directory = dir.filePath(QStringLiteral("update.conf"));
    // A directory in the file's place makes reading fail for root too, where withdrawn permission
    // bits would not.
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString large = dir.filePath(QStringLiteral("large.conf"));
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 2 MiB against a bound of 1 MiB. All of it is one comment line, so the size is the only thing
    // to complain about.
    file.write(QByteArray(2 * 1024 * 1024, '#'));
    file.close();
    // The problem list is compared exactly, so the complaint about a missing key must not join it.
    const ScopedEnv key("MWUPD_TRUSTED_KEY", kKeyA);
    const Settings::Snapshot values = Settings::read({directory, large});
    EXPECT_EQ(
        values.problems,
        QStringList(
            {QStringLiteral("Settings file %1 cannot be read: Is a directory.").arg(directory),
             QStringLiteral("Settings file %1 is larger than 1048576 bytes: it is "
                            "not a settings file.")
                 .arg(large)}));
}

// The user's file is found and named under a home whose path holds non-ASCII letters, from
// $XDG_CONFIG_HOME as from $HOME.
TEST(SettingsFilesTest, HomeWithNonAsciiLettersIsRead) {
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("J\u00fcrgen M\u00fcller"));
    const QString file = home + QStringLiteral("/.config/marblewing/update.conf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile settings(file);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The bad mode is wanted: its problem quotes the file's path and so shows that the non-ASCII
    // letters survive into the message.
    settings.write("site = home.example\nftp_mode = fast\n");
    settings.close();
    // Points the system search at a directory that does not exist, so settings installed on the
    // machine stay out.
    const ScopedEnv system("XDG_CONFIG_DIRS", QFile::encodeName(dir.filePath("none")).constData());
    const ScopedEnv key("MWUPD_TRUSTED_KEY", kKeyA);
    const ScopedEnv mode("MWUPD_FTP_MODE", nullptr);
    for (const bool fromHome : {false, true}) {
        // Null in the second round makes the lookup fall back to .config under HOME; both rounds
        // lead to the same file. The temporary from encodeName lives to the end of the full
        // expression, hence through the constructor call.
        const ScopedEnv configHome("XDG_CONFIG_HOME",
                                   fromHome ? nullptr
                                            : QFile::encodeName(home + "/.config").constData());
        const ScopedEnv homeVariable("HOME", QFile::encodeName(home).constData());
        // load() is given no paths: it has to find the file through the variables set above.
        const Settings::Snapshot values = Settings::load();
        EXPECT_EQ(values.siteHost, QStringLiteral("home.example")) << fromHome;
        EXPECT_EQ(values.problems,
                  QStringList(QStringLiteral("Settings file %1, line 2, key ftp_mode: \"fast\" is "
                                             "not an FTP mode (passive or active).")
                                  .arg(file)))
            << fromHome;
    }
}

TEST(SettingsFilesTest, SystemDirectoriesThenTheUsers) {
    // The search list names the most important directory first, while the result runs from weakest
    // to strongest, so /first lands after /second. The relative entry is dropped.
    const ScopedEnv system("XDG_CONFIG_DIRS", "/first:relative:/second");
    const ScopedEnv user("XDG_CONFIG_HOME", "/home/u/conf");
    EXPECT_EQ(Settings::standardFiles(),
              QStringList({"/second/marblewing/update.conf", "/first/marblewing/update.conf",
                           "/home/u/conf/marblewing/update.conf"}));

    // An empty list counts as unset and gives /etc/xdg; a relative XDG_CONFIG_HOME is ignored, so
    // .config under HOME takes over.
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
    // MW_SOURCE_DIR has to be a macro for a string literal, since it is joined to the next literal
    // at compile time.
    QFile example(QStringLiteral(MW_SOURCE_DIR "/data/update.conf.example"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    const QByteArray text = example.readAll();
    QByteArray uncommented;
    // Only comment lines holding '=' lose their '#': "#site = x" becomes "site = x", while prose
    // stays a comment. A prose line with '=' in the example would therefore be read as a setting
    // and reported.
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
        const ScopedEnv key("MWUPD_TRUSTED_KEY", kKeyA);
        const Settings::Snapshot values = Settings::read({path});
        EXPECT_TRUE(values.problems.isEmpty()) << values.problems.join(u'\n').toStdString();
        // Both rounds expect the defaults, so the example's switched-on lines may not name another
        // site or the active mode.
        EXPECT_EQ(values.siteHost, kSite);
        EXPECT_TRUE(values.passiveFtpMode);
    }
}

// The bound on an update's size: bytes above 0, from a file or the variable.
TEST(SettingsMaxUpdateSize, TakesBytesAboveZero) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("update.conf"));
    // usable() is true only without problems, so a key has to be there for the good rows.
    const ScopedEnv key("MWUPD_TRUSTED_KEY", kKeyA);
    struct Case {
        QByteArray line;
        // Null leaves the variable unset; otherwise it wins over the line in the file.
        const char *variable;
        qint64 expected;
        bool problem;
    };
    // 17179869184 is 2 to the 34th and so needs more than 32 bits. Zero, a negative number and a
    // unit suffix are each refused, which leaves the default and makes the snapshot unusable.
    const Case cases[] = {
        {"", nullptr, Settings::kDefaultMaxUpdateSize, false},
        {"max_update_size = 1000\n", nullptr, 1000, false},
        {"max_update_size = 1000\n", "17179869184", 17179869184, false},
        {"max_update_size = 0\n", nullptr, Settings::kDefaultMaxUpdateSize, true},
        {"max_update_size = -5\n", nullptr, Settings::kDefaultMaxUpdateSize, true},
        {"max_update_size = 12k\n", nullptr, Settings::kDefaultMaxUpdateSize, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.line);
        out.close();
        const ScopedEnv variable("MWUPD_MAX_UPDATE_SIZE", c.variable);
        const Settings::Snapshot values = Settings::read({file});
        EXPECT_EQ(values.maxUpdateSize, c.expected);
        EXPECT_EQ(values.usable(), !c.problem) << values.problems.join(u'\n').toStdString();
    }
}

// A settings file is someone else's when another user may have written it or may change a
// directory on the way to it: a problem naming it, and nothing of it used, its keys least.
TEST(SettingsTrustTest, FilesOthersMayChangeAreNotRead) {
    // Only root may give files away, so the rows with a foreign owner run only as root and where a
    // user nobody exists; elsewhere they are passed over.
    const bool asRoot = ::geteuid() == 0;
    const passwd *nobody = ::getpwnam("nobody");
    struct Case {
        const char *name;
        const char *changed; // the level changed, below the home directory ("" the home itself)
        mode_t mode;         // its new mode, 0 to keep it
        bool foreign;        // given to the user nobody
        const char *problem; // nullptr: the file is read
    };
    const Case cases[] = {
        {"own file", "", 0, false, nullptr},
        {"file anyone may write", ".config/marblewing/update.conf", 0666, false,
         "update.conf may be changed by every user"},
        {"group-writable file", ".config/marblewing/update.conf", 0664, false,
         "update.conf may be changed by group "},
        {"another user's file", ".config/marblewing/update.conf", 0, true,
         "update.conf may be changed by user nobody"},
        {"directory anyone may write", ".config/marblewing", 0777, false,
         "marblewing may be changed by every user"},
        {"another user's directory", ".config/marblewing", 0, true,
         "marblewing may be changed by user nobody"},
        {"home anyone may write", "", 0777, false, "may be changed by every user"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.foreign && (!asRoot || !nobody))
            continue;
        // A new tree for each row keeps one row's mode or owner from reaching the next.
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString file = home + QStringLiteral("/.config/marblewing/update.conf");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        // Set explicitly, as is the file's mode below, so that the umask of the run does not
        // decide whether these two levels are accepted.
        ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0700), 0);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("trusted_keys = " + bytes(kKeyA) + "\n");
        out.close();
        // Readable by all but writable by the owner only: being readable to others is no ground
        // for refusal, as the first row shows.
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        const QByteArray changed =
            QFile::encodeName(home + (*c.changed ? u'/' + QLatin1String(c.changed) : QString()));
        if (c.mode) {
            ASSERT_EQ(::chmod(changed.constData(), c.mode), 0);
        }
        if (c.foreign) {
            ASSERT_EQ(::chown(changed.constData(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        // Makes the test's home the user's home, so the file is checked as the user's and not as a
        // system file, for which every level from "/" counts.
        const ScopedEnv homeEnv("HOME", home.toLocal8Bit().constData());
        // Without the variable, keys can come only from the file, so an empty list proves that its
        // key was not used.
        const ScopedEnv key("MWUPD_TRUSTED_KEY", nullptr);
        const Settings::Snapshot values = Settings::read({file});
        if (!c.problem) {
            EXPECT_EQ(values.trustedKeys, QStringList{kKeyA});
            EXPECT_TRUE(values.usable()) << values.problems.join(u'\n').toStdString();
            continue;
        }
        EXPECT_TRUE(values.trustedKeys.isEmpty());
        ASSERT_FALSE(values.problems.isEmpty());
        // Only the first problem is checked; with the file ignored, others such as the missing key
        // may follow.
        EXPECT_TRUE(values.problems.first().startsWith(
            QStringLiteral("Settings file %1 is not read: ").arg(file)))
            << values.problems.first().toStdString();
        EXPECT_TRUE(values.problems.first().contains(QLatin1String(c.problem)))
            << values.problems.first().toStdString();
        ::chmod(QFile::encodeName(home).constData(), 0700);
    }
}

// A dotfile manager's links, the user's own, lead to the settings: they are read. A link on
// the way that another user owns is not followed; a system file is checked from "/".
TEST(SettingsTrustTest, OwnLinksAreFollowedOthersAreNot) {
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString store = home + QStringLiteral("/dotfiles/config");
    ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/marblewing")));
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0700), 0);
    QFile out(store + QStringLiteral("/marblewing/update.conf"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("trusted_keys = " + bytes(kKeyA) + "\n");
    out.close();
    // link() takes the target first: .config becomes a link to the store, so the path read below
    // passes through it.
    ASSERT_TRUE(QFile::link(store, home + QStringLiteral("/.config")));
    const ScopedEnv homeEnv("HOME", home.toLocal8Bit().constData());
    const ScopedEnv key("MWUPD_TRUSTED_KEY", nullptr);
    const QString file = home + QStringLiteral("/.config/marblewing/update.conf");
    Settings::Snapshot values = Settings::read({file});
    EXPECT_EQ(values.trustedKeys, QStringList{kKeyA});
    EXPECT_TRUE(values.usable()) << values.problems.join(u'\n').toStdString();

    const passwd *nobody = ::getpwnam("nobody");
    if (::geteuid() == 0 && nobody) {
        const QByteArray link = QFile::encodeName(home + QStringLiteral("/.config"));
        // lchown changes the link itself; chown would follow it and give away the directory behind
        // it.
        ASSERT_EQ(::lchown(link.constData(), nobody->pw_uid, nobody->pw_gid), 0);
        // Same file and same modes as before: the link's owner is the sole difference, so it alone
        // causes the refusal.
        values = Settings::read({file});
        EXPECT_TRUE(values.trustedKeys.isEmpty());
        EXPECT_TRUE(values.problems.join(u'\n').contains(
            QStringLiteral("The symbolic link %1 belongs to user nobody")
                .arg(QString::fromLocal8Bit(link))))
            << values.problems.join(u'\n').toStdString();
    }

    // Outside the home directory (the system's files): every level from "/" counts.
    const QString system = dir.filePath(QStringLiteral("xdg"));
    ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/marblewing")));
    QFile::copy(store + QStringLiteral("/marblewing/update.conf"),
                system + QStringLiteral("/marblewing/update.conf"));
    // The open level is the parent of marblewing, not the file's own directory, so the check has
    // to climb. It lies beside the home directory, not inside it.
    ASSERT_EQ(::chmod(QFile::encodeName(system).constData(), 0777), 0);
    values = Settings::read({system + QStringLiteral("/marblewing/update.conf")});
    EXPECT_TRUE(values.trustedKeys.isEmpty());
    EXPECT_TRUE(values.problems.join(u'\n').contains(
        QStringLiteral("The directory %1 may be changed by every user").arg(system)))
        << values.problems.join(u'\n').toStdString();
}

} // namespace

namespace {

// retry_for: whole seconds from 0 to a day, from a file or the variable; anything else is a
// problem that leaves the earlier value.
TEST(SettingsFilesTest, RetryForTakesSecondsUpToADay) {
    struct Case {
        const char *file;     // the value in the user's file ("" none)
        const char *variable; // MWUPD_RETRY_FOR (nullptr unset)
        int seconds;
        const char *problem; // part of the one problem ("" none)
    };
    // 86400 seconds are one day and still accepted; 86401 is refused and leaves the file's 45. The
    // refused -1 falls back to the default 300, as does 1.5, where the empty variable counts as
    // unset and adds no problem.
    const Case cases[] = {
        {"", nullptr, 300, ""},
        {"0", nullptr, 0, ""},
        {"600", "86400", 86400, ""},
        {"45", "86401", 45, "MWUPD_RETRY_FOR: \"86401\" is not a number of seconds"},
        {"-1", nullptr, 300, "key retry_for: \"-1\" is not a number of seconds from 0 to 86400."},
        {"1.5", "", 300, "key retry_for: \"1.5\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + (c.variable ? c.variable : "unset"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("update.conf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Supplies the key in the file's first line, so the one problem counted below is about
        // retry_for.
        file.write("trusted_keys = " + bytes(kKeyA) + "\n");
        // An empty field writes no line at all, so the case tests an absent setting, not an empty
        // value.
        if (*c.file)
            file.write(QByteArray("retry_for = ") + c.file + "\n");
        file.close();
        const ScopedEnv variable("MWUPD_RETRY_FOR", c.variable);
        const ScopedEnv key("MWUPD_TRUSTED_KEY", nullptr);
        const Settings::Snapshot values = Settings::read({path});
        EXPECT_EQ(values.retryForSeconds, c.seconds);
        // Guards first() below and rules out a second complaint about the same value.
        ASSERT_EQ(values.problems.size(), *c.problem ? 1 : 0)
            << values.problems.join(u'\n').toStdString();
        if (*c.problem) {
            EXPECT_TRUE(values.problems.first().contains(QString::fromLatin1(c.problem)))
                << values.problems.first().toStdString();
        }
    }
}

} // namespace
