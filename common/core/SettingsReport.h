#pragma once

// What `MWUPDEXE --settings` prints: the settings files read (and which of them exist),
// every setting in effect with where it came from (a file and its line, a variable, or
// built in), the trusted keys by their key ids, and every problem.

#include "common/core/Settings.h"

#include <QString>
#include <QStringList>

namespace Settings {

// The report of `snapshot`, read from `files` (lowest precedence first), one line each,
// ending in a line break.
QString report(const Snapshot &snapshot, const QStringList &files);

// A minisign key id as minisign prints it (16 hexadecimal digits), from the base64 line
// of a public key; empty when the line is not one.
QString minisignKeyId(const QString &publicKey);

} // namespace Settings
