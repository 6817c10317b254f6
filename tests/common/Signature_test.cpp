/*
 * Checks the verdict on an update file and its separate signature file. The fixture writes a small
 * update and signs it before a test body runs. The tests then vary the trusted keys, the two files
 * or the expected name, and compare both the verdict and the wording of the problem. The verify
 * helpers pass the current state on disk to verifyUpdateSignature, so a change has to be made
 * before they are called.
 */
#include "common/core/UpdateSignature.h"
#include "tests/support/SigningKey.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SignatureTest : public ::testing::Test {
protected:
    // RefusesEveryBrokenLink also calls this between its cases, so it has to restore both the
    // update's content and a matching signature.
    void SetUp() override {
        ASSERT_TRUE(key.isValid());
        update = dir.filePath(QStringLiteral("setup.exe"));
        write(update, "#!/bin/sh\necho update\n");
        ASSERT_TRUE(key.sign(update));
    }
    static void write(const QString &path, const QByteArray &data) {
        QFile f(path);
        // A fatal assertion leaves just this function; the calling test goes on after it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    // A file that cannot be opened reads as empty. Split then yields a single empty line, so
    // editSignatureLine needs a signature file that exists and has a line at the index given.
    static QByteArray read(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    SignatureCheck verify(const QStringList &trusted,
                          const QString &name = QStringLiteral("setup.exe")) {
        return verifyUpdateSignature(update, signatureFileName(update), name, trusted);
    }
    SignatureCheck verify(const QString &trusted,
                          const QString &name = QStringLiteral("setup.exe")) {
        // An empty text becomes an empty list, not a list holding one empty key, so that the case
        // without a configured key reaches that problem.
        return verify(trusted.isEmpty() ? QStringList() : QStringList{trusted}, name);
    }
    // Rewrites line `index` of the signature file.
    void editSignatureLine(int index, const std::function<QByteArray(QByteArray)> &edit) {
        // Lines count from 0. Splitting and joining on the same character keeps the other lines
        // and a final newline as they were.
        QList<QByteArray> lines = read(signatureFileName(update)).split('\n');
        lines[index] = edit(lines[index]);
        write(signatureFileName(update), lines.join('\n'));
    }

    QTemporaryDir dir;
    SigningKey key;
    QString update;
};

TEST_F(SignatureTest, AcceptsTheTrustedKeysSignature) {
    const SignatureCheck check = verify(key.publicKey());
    EXPECT_TRUE(check.verified) << check.problem.toStdString();
    EXPECT_TRUE(check.problem.isEmpty());
}

TEST_F(SignatureTest, AnyOfSeveralTrustedKeysMaySign) {
    SigningKey retired;
    SigningKey next;
    // The signing key stands first in one list and last in the other, so its position must not
    // matter.
    for (const QStringList &keys : {QStringList{key.publicKey(), next.publicKey()},
                                    QStringList{retired.publicKey(), key.publicKey()}}) {
        const SignatureCheck check = verify(keys);
        EXPECT_TRUE(check.verified) << check.problem.toStdString();
    }
    EXPECT_FALSE(verify(QStringList{retired.publicKey(), next.publicKey()}).verified);
}

TEST_F(SignatureTest, RefusesEveryBrokenLink) {
    SigningKey otherKey;
    struct Case {
        const char *what;
        std::function<void()> breakIt;
        QString trusted;
        const char *problem;
    };
    // The first three cases leave the files alone and vary the trusted key; the others keep the
    // right key and damage a file. The lambdas run later, in the loop, on freshly signed files.
    const std::vector<Case> cases = {
        {"no key configured", [] {}, QString(), "no trusted update key"},
        {"key not minisign", [] {}, QStringLiteral("RWQnotakey"), "not a valid minisign"},
        {"foreign key", [] {}, otherKey.publicKey(), "signed by another key"},
        {"file changed", [&] { write(update, "#!/bin/sh\necho evil\n"); }, key.publicKey(),
         "does not match"},
        {"trusted comment changed",
         [&] {
             editSignatureLine(
                 2, [](QByteArray) { return QByteArray("trusted comment: file:setup.exe"); });
         },
         key.publicKey(), "not authentic"},
        {"legacy algorithm",
         [&] {
             editSignatureLine(1, [](QByteArray line) {
                 QByteArray raw = QByteArray::fromBase64(line);
                 // In minisign the decoded line starts with a two-letter algorithm id: "ED" is
                 // prehashed, "Ed" the legacy form. Changing the second byte switches between them
                 // and leaves the rest alone.
                 raw[1] = 'd';
                 return raw.toBase64();
             });
         },
         key.publicKey(), "only prehashed"},
        {"truncated file", [&] { write(signatureFileName(update), "untrusted comment: x\n"); },
         key.publicKey(), "malformed"},
        {"missing file", [&] { QFile::remove(signatureFileName(update)); }, key.publicKey(),
         "cannot be read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left its damage on disk; without a new signature, later cases could
        // fail for the wrong reason.
        SetUp();
        c.breakIt();
        const SignatureCheck check = verify(c.trusted);
        EXPECT_FALSE(check.verified);
        EXPECT_TRUE(check.problem.contains(QString::fromLatin1(c.problem)))
            << check.problem.toStdString();
    }
}

TEST_F(SignatureTest, RefusesASignatureMadeForAnotherName) {
    // Key and files are intact here, so the refusal can come from the expected name alone.
    const SignatureCheck check = verify(key.publicKey(), QStringLiteral("other.exe"));
    EXPECT_FALSE(check.verified);
    EXPECT_TRUE(check.problem.contains(u"another file"));
}

} // namespace
