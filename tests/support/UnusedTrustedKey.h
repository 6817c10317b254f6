#pragma once

// A well-formed minisign public key that signs nothing (no secret key exists for it): for
// tests that open a dialog to list a site or to look at it, without verifying an update. A
// dialog with no trusted key fetches nothing.

#include <QByteArray>
#include <QString>

inline QString unusedTrustedKey() {
    return QString::fromLatin1(
        (QByteArray("Ed") + QByteArray(8, 'u') + QByteArray(32, 'k')).toBase64());
}
