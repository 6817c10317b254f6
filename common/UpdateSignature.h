#pragma once

// Checks a downloaded update against its detached minisign signature before anything may
// start it. Only the prehashed Ed25519 form ("ED": BLAKE2b-512 of the file) is accepted,
// from the trusted key only, with a verified trusted comment that names the chosen file.

#include <QString>

// The signature's name on the site and locally: the update's name + ".minisig".
QString signatureFileName(const QString &updateName);

struct SignatureCheck {
    bool verified = false;
    QString problem; // one line saying why the check failed; empty when verified
};

// Verifies `filePath` with the signature file `signaturePath` against `trustedKey` (the
// base64 line of a minisign public key; empty means no key is configured). `expectedName`
// is the name the user chose: the trusted comment's file: value must equal it.
SignatureCheck verifyUpdateSignature(const QString &filePath, const QString &signaturePath,
                                     const QString &expectedName, const QString &trustedKey);

// The check both deliverables run on a downloaded update at `updatePath` whose signature
// has been received next to it (updatePath + ".minisig"), against the trusted-key setting.
// On success the update is made executable; on failure it is deleted. The signature file
// is deleted either way.
SignatureCheck checkDownloadedUpdate(const QString &updatePath, const QString &chosenName);

// The log line for an update whose signature could not be fetched from the site.
QString missingSignatureMessage(const QString &chosenName);
