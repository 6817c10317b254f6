/*
 * Fills a buffer with values from 0 to 255 drawn from a seeded generator.
 */
#include "tests/support/RandomBytes.h"

#include <QRandomGenerator>

QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &c : bytes)
        c = static_cast<char>(generator.bounded(256));
    return bytes;
}
