// The signature check on any signature file and any trusted keys: the input is the keys,
// one a line, a NUL, then the signature file's bytes; the update is a fixed small file.
// Only a genuine signature can verify (the corpus holds one, with its key).

#include "common/core/UpdateSignature.h"
#include "fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QByteArray kUpdate = "fuzz update\n";
const QString kUpdateName = QStringLiteral("update.exe");

struct Files {
    QTemporaryDir dir;
    QString update = dir.filePath(kUpdateName);
    QString signature = dir.filePath(signatureFileName(kUpdateName));
    Files() {
        QFile file(update);
        FUZZ_CHECK(dir.isValid() && file.open(QIODevice::WriteOnly));
        file.write(kUpdate);
    }
};

Files &files() {
    static Files instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = inputBytes(data, size);
    const qsizetype nul = bytes.indexOf('\0');
    const QStringList keys = QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul)).split(u'\n');
    for (const QString &key : keys)
        isMinisignPublicKey(key);
    const QByteArray signature = nul < 0 ? QByteArray() : bytes.mid(nul + 1);

    QFile file(files().signature);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(signature);
    file.close();
    const SignatureCheck check =
        verifyUpdateSignature(files().update, files().signature, kUpdateName, keys);
    FUZZ_CHECK(check.verified == check.problem.isEmpty());
    FUZZ_CHECK(!check.problem.contains(u'\n'));
    return 0;
}
