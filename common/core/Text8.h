#pragma once

// The system's text is 8-bit: every QString that holds a name, a path or a protocol line
// carries one character per byte (Latin-1), so that bytes from a server round-trip exactly
// into commands and into local file names.

#include <QByteArray>
#include <QString>

inline QByteArray toBytes8(const QString &text) {
    return text.toLatin1();
}
inline QString fromBytes8(const QByteArray &bytes) {
    return QString::fromLatin1(bytes);
}
