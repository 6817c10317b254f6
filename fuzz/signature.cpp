// The signature check on any signature file and any trusted-key setting: the input is the
// key setting, a NUL, then the signature file's bytes; the update is a fixed small file.
// Only a genuine signature can verify (the corpus holds one, with its key).

#include "FuzzSupport.h"
#include "UpdateSignature.h"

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
    const QString key = QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
    const QByteArray signature = nul < 0 ? QByteArray() : bytes.mid(nul + 1);

    QFile file(files().signature);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(signature);
    file.close();
    const SignatureCheck check =
        verifyUpdateSignature(files().update, files().signature, kUpdateName, key);
    FUZZ_CHECK(check.verified == check.problem.isEmpty());
    FUZZ_CHECK(!check.problem.contains(u'\n'));
    return 0;
}
