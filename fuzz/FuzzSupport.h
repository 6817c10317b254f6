#pragma once

// What the harnesses share: the input as the system's 8-bit text, and a check that stops
// the run (a crash for libFuzzer, a failed test for the replay) when a property breaks.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

inline QByteArray inputBytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// The input as words: the bytes between NULs, each as 8-bit text.
inline QStringList inputWords(const QByteArray &bytes) {
    QStringList words;
    for (const QByteArray &word : bytes.split('\0'))
        words.append(QString::fromLatin1(word));
    return words;
}
