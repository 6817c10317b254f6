#pragma once

// Transfer payloads for tests: bytes that no line-end or text handling leaves as they are,
// the same for the same seed on every run.

#include <QByteArray>

QByteArray randomBytes(qsizetype size, quint32 seed = 7);
