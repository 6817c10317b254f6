/*
 * Checks a minisign signature for an update, given as a file or as a digest already computed. Both
 * entry points decode the trusted keys first and then call verifySignature, which takes the digest
 * as a function so that a file is hashed only once the cheaper checks have passed. There the key
 * id selects the key, one signature covers the digest, and a second covers the first together with
 * the trusted comment that names the file. An UpdateDigest is constructed, fed by add, and
 * finished once by result.
 */
#include "common/core/UpdateSignature.h"

#include "common/core/LocalFiles.h"
#include "common/core/SysResult.h"
#include "common/core/Text8.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sodium.h>
#include <unistd.h>
#include <variant>

namespace {

constexpr qsizetype kKeyIdBytes = 8;
// Two algorithm letters, the key id and the Ed25519 key: 2 + 8 + 32 = 42 bytes.
constexpr qsizetype kPublicKeyBytes = 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES;
// Laid out like the key, with a signature at the end: 2 + 8 + 64 = 74 bytes.
constexpr qsizetype kSignatureLineBytes = 2 + kKeyIdBytes + crypto_sign_BYTES;
constexpr qsizetype kMaxSignatureFileBytes = 64 * 1024;
const QByteArray kUntrustedPrefix = QByteArrayLiteral("untrusted comment: ");
const QByteArray kTrustedPrefix = QByteArrayLiteral("trusted comment: ");

SignatureCheck failed(const QString &problem) {
    return {false, problem};
}

std::optional<QByteArray> decodeBase64(const QByteArray &text, qsizetype expectedBytes) {
    const auto result = QByteArray::fromBase64Encoding(
        text.trimmed(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // The exact size is what makes the fixed offsets used later valid, and verifyDetached hands
    // libsodium bare pointers to keys and signatures without their lengths.
    if (!result || result.decoded.size() != expectedBytes)
        return std::nullopt;
    return result.decoded;
}

// BLAKE2b-512 of the file, read in chunks so memory does not grow with the file.
std::optional<QByteArray> hashFile(const QString &path) {
    const int fd = ::open(toBytes8(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    UpdateDigest digest;
    char buffer[64 * 1024];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        digest.add(buffer, n);
    ::close(fd);
    // read gives 0 at the end of the file and a negative value on an error; a file read only in
    // part must not yield a digest.
    if (n < 0)
        return std::nullopt;
    return digest.result();
}

// The public key: the base64 line of a minisign .pub file.
std::optional<QByteArray> decodePublicKey(const QString &key) {
    const std::optional<QByteArray> decoded = decodeBase64(toBytes8(key), kPublicKeyBytes);
    // The size has been checked, so only the two algorithm letters are left to test; the
    // comparison is case-sensitive.
    if (!decoded || !decoded->startsWith("Ed"))
        return std::nullopt;
    return decoded;
}

// The trusted comment is a row of fields parted by tabs, and the first "file:" field wins:
// "timestamp:1\tfile:a.bin\thashed" gives "a.bin". Without such a field the result is empty, which
// does not match a non-empty expected name.
QString fileNameInComment(const QByteArray &trustedComment) {
    for (const QByteArray &field : trustedComment.split('\t'))
        if (field.startsWith("file:"))
            return fromBytes8(field.mid(5));
    return {};
}

bool verifyDetached(const QByteArray &signature, const QByteArray &message, const QByteArray &key) {
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char *>(signature.constData()),
               reinterpret_cast<const unsigned char *>(message.constData()),
               static_cast<unsigned long long>(message.size()),
               reinterpret_cast<const unsigned char *>(key.constData())) == 0;
}

} // namespace

QString signatureFileName(const QString &updateName) {
    return updateName + QStringLiteral(".minisig");
}

// Tests the form only: base64, length and algorithm letters. It says nothing about whether the key
// is a trusted one.
bool isMinisignPublicKey(const QString &key) {
    return decodePublicKey(key).has_value();
}

namespace {

// The trusted keys decoded, or the problem with them.
std::variant<QList<QByteArray>, SignatureCheck> trustedKeysOf(const QStringList &trustedKeys) {
    // sodium_init may be called repeatedly: it returns 1 when the library is already running, so
    // only a negative value is a failure.
    if (sodium_init() < 0)
        return failed(QCoreApplication::translate(
            "UpdateSignature", "Signature check failed: the crypto library did not start."));
    // An empty list is an error, so that a missing setting cannot switch the check off.
    if (trustedKeys.isEmpty())
        return failed(QCoreApplication::translate(
            "UpdateSignature", "Signature check failed: no trusted update key is "
                               "configured (trusted_keys, MWUPD_TRUSTED_KEY)."));
    QList<QByteArray> keys;
    for (const QString &trustedKey : trustedKeys) {
        const std::optional<QByteArray> key = decodePublicKey(trustedKey);
        // One bad key fails the whole check instead of being skipped, so a mistyped setting shows
        // up at once.
        if (!key)
            return failed(QCoreApplication::translate(
                "UpdateSignature", "Signature check failed: a trusted update key is not "
                                   "a valid minisign public key."));
        keys.append(*key);
    }
    return keys;
}

// The check once the keys are known; `digest` runs only after every cheaper check has
// passed.
SignatureCheck verifySignature(const std::function<std::optional<QByteArray>()> &digest,
                               const QByteArray &signatureText, const QString &expectedName,
                               const QList<QByteArray> &keys) {
    // The lines are the untrusted comment, the signature, the trusted comment and the global
    // signature. A line break at the end adds an empty fifth element, so four is a minimum, and
    // anything after the fourth line is ignored.
    QList<QByteArray> lines = signatureText.split('\n');
    // A carriage return left on the trusted comment would count as part of the signed text and
    // make the global signature fail.
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    if (lines.size() < 4 || !lines[0].startsWith(kUntrustedPrefix) ||
        !lines[2].startsWith(kTrustedPrefix))
        return failed(QCoreApplication::translate(
            "UpdateSignature", "Signature check failed: the signature file is malformed."));
    const std::optional<QByteArray> signatureLine = decodeBase64(lines[1], kSignatureLineBytes);
    const std::optional<QByteArray> globalSignature = decodeBase64(lines[3], crypto_sign_BYTES);
    if (!signatureLine || !globalSignature)
        return failed(QCoreApplication::translate(
            "UpdateSignature", "Signature check failed: the signature file is malformed."));

    const QByteArray keyId = signatureLine->mid(2, kKeyIdBytes);
    // The id only selects a key and proves nothing by itself; the proof is the verification below.
    // If two keys share an id, the first in the list is used.
    const auto key = std::find_if(keys.cbegin(), keys.cend(), [&](const QByteArray &k) {
        return k.mid(2, kKeyIdBytes) == keyId;
    });
    if (key == keys.cend())
        return failed(QCoreApplication::translate(
            "UpdateSignature", "Signature check failed: the update is signed by another key."));
    // In minisign "ED" marks a signature over the BLAKE2b-512 digest and "Ed" one over the content
    // itself. Only the digest is at hand here, so the second kind could not be verified.
    if (!signatureLine->startsWith("ED"))
        return failed(QCoreApplication::translate(
            "UpdateSignature",
            "Signature check failed: only prehashed (ED) signatures are accepted."));

    const std::optional<QByteArray> updateDigest = digest();
    if (!updateDigest)
        return failed(QCoreApplication::translate(
            "UpdateSignature", "Signature check failed: the update cannot be read."));
    const QByteArray publicKey = key->mid(2 + kKeyIdBytes);
    const QByteArray signature = signatureLine->mid(2 + kKeyIdBytes);
    // The signed message is the digest, not the content of the update.
    if (!verifyDetached(signature, *updateDigest, publicKey))
        return failed(QCoreApplication::translate(
            "UpdateSignature", "Signature check failed: the update does not match its signature."));

    // The prefix is not part of what was signed, so the 17 characters of "trusted comment: " have
    // to go before verifying.
    const QByteArray trustedComment = lines[2].mid(kTrustedPrefix.size());
    // The global signature covers the 64 signature bytes followed by the comment, which ties the
    // two together. It has to hold before the file name in the comment may be believed.
    if (!verifyDetached(*globalSignature, signature + trustedComment, publicKey))
        return failed(QCoreApplication::translate(
            "UpdateSignature",
            "Signature check failed: the signature's trusted comment is not authentic."));
    // Keeps a genuinely signed file from passing under the name of another one.
    if (fileNameInComment(trustedComment) != expectedName)
        return failed(QCoreApplication::translate(
            "UpdateSignature", "Signature check failed: the signature was made for another file."));
    return {true, QString()};
}

} // namespace

UpdateDigest::UpdateDigest() {
    // state_ is raw storage used through casts, so the build must stop if libsodium's state does
    // not fit.
    static_assert(sizeof(state_) >= sizeof(crypto_generichash_state));
    if (sodium_init() < 0)
        return;
    // No key, and the longest output, 64 bytes, which makes this BLAKE2b-512. The length given
    // here must be the one result() asks for.
    crypto_generichash_init(reinterpret_cast<crypto_generichash_state *>(state_), nullptr, 0,
                            crypto_generichash_BYTES_MAX);
}

// How the data is cut into pieces does not change the digest, so callers may pass blocks as they
// arrive.
void UpdateDigest::add(const char *data, qsizetype size) {
    crypto_generichash_update(reinterpret_cast<crypto_generichash_state *>(state_),
                              reinterpret_cast<const unsigned char *>(data),
                              static_cast<unsigned long long>(size));
}

// Finishes the hash state, so neither add nor a second result may follow on the same object.
QByteArray UpdateDigest::result() {
    QByteArray digest(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash_final(reinterpret_cast<crypto_generichash_state *>(state_),
                             reinterpret_cast<unsigned char *>(digest.data()),
                             static_cast<size_t>(digest.size()));
    return digest;
}

SignatureCheck verifyUpdateSignature(const QString &filePath, const QString &signaturePath,
                                     const QString &expectedName, const QStringList &trustedKeys) {
    // Key problems are reported before the signature file or the update is opened.
    const auto keys = trustedKeysOf(trustedKeys);
    if (const auto *problem = std::get_if<SignatureCheck>(&keys))
        return *problem;
    const SysValue<QByteArray> text =
        LocalFiles::readWholeFile(signaturePath, kMaxSignatureFileBytes);
    if (!text)
        return failed(QCoreApplication::translate(
            "UpdateSignature", "Signature check failed: the signature file cannot be read."));
    // The lambda captures by reference, which holds because verifySignature calls it before
    // returning and does not keep it.
    return verifySignature([&] { return hashFile(filePath); }, *text, expectedName,
                           std::get<QList<QByteArray>>(keys));
}

// For a caller that has hashed the update itself: `digest` must be its BLAKE2b-512, as
// UpdateDigest gives it. No file is opened here, and the lambda always has a value, so the message
// about an unreadable update cannot occur.
SignatureCheck verifyHashedUpdate(const QByteArray &digest, const QByteArray &signatureText,
                                  const QString &expectedName, const QStringList &trustedKeys) {
    const auto keys = trustedKeysOf(trustedKeys);
    if (const auto *problem = std::get_if<SignatureCheck>(&keys))
        return *problem;
    return verifySignature([&] { return std::optional<QByteArray>(digest); }, signatureText,
                           expectedName, std::get<QList<QByteArray>>(keys));
}

QString missingSignatureMessage(const QString &chosenName) {
    return QCoreApplication::translate(
               "UpdateSignature",
               "No signature (%1) for the update on the site: it was deleted and is "
               "not started.")
        .arg(signatureFileName(chosenName));
}
