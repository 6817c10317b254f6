#pragma once

// Checks a downloaded update against its detached minisign signature before anything may
// start it. Only the prehashed Ed25519 form ("ED": BLAKE2b-512 of the file) is accepted,
// from one of the trusted keys only, with a verified trusted comment that names the chosen
// file.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The signature's name on the site and locally: the update's name + ".minisig".
QString signatureFileName(const QString &updateName);

struct [[nodiscard]] SignatureCheck {
    bool verified = false;
    QString problem; // one line saying why the check failed; empty when verified
};

// True for the base64 line of a minisign Ed25519 public key (the second line of a .pub file).
bool isMinisignPublicKey(const QString &key);

// Verifies `filePath` with the signature file `signaturePath` against the trusted keys (base64
// lines of minisign public keys; none means no key is configured): the signature's key id
// picks the key, so a publisher can roll keys over. `expectedName` is the name the user
// chose: the trusted comment's file: value must equal it.
SignatureCheck verifyUpdateSignature(const QString &filePath, const QString &signaturePath,
                                     const QString &expectedName, const QStringList &trustedKeys);

// The BLAKE2b-512 digest of an update, fed piece by piece as its bytes arrive: the hash a
// prehashed signature covers.
class UpdateDigest {
public:
    UpdateDigest();
    void add(const char *data, qsizetype size);
    // The 64-byte digest; the object is used up afterwards.
    QByteArray result();

private:
    alignas(64) unsigned char state_[384];
};

// The same check as verifyUpdateSignature for an update whose digest is already known:
// `signatureText` is the signature file's content.
SignatureCheck verifyHashedUpdate(const QByteArray &digest, const QByteArray &signatureText,
                                  const QString &expectedName, const QStringList &trustedKeys);

// The log line for an update whose signature could not be fetched from the site.
QString missingSignatureMessage(const QString &chosenName);
