// A settings file's text read by the settings reader. Every value it accepts is free of
// control characters (the site is a host-port), and every problem names the file and a line
// of it that, read alone, is refused too.

#include "common/core/HostPort.h"
#include "common/core/Settings.h"
#include "fuzz/FuzzSupport.h"

#include <QRegularExpression>

namespace {

const QString kPath = QStringLiteral("/etc/xdg/marblewing/update.conf");

bool hasControl(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text = inputBytes(data, size);
    Settings::Snapshot snapshot;
    Settings::readFileText(kPath, text, snapshot);

    FUZZ_CHECK(!hasControl(snapshot.siteHost) && !hasControl(snapshot.password));
    FUZZ_CHECK(parseHostPort(snapshot.siteHost).ok());
    for (const QString &key : snapshot.trustedKeys)
        FUZZ_CHECK(!hasControl(key) && !key.isEmpty());

    const QList<QByteArray> lines = text.split('\n');
    static const QRegularExpression namesLine(QStringLiteral("^Settings file ") +
                                              QRegularExpression::escape(kPath) +
                                              QStringLiteral(", line ([0-9]+)[:,] "));
    for (const QString &problem : snapshot.problems) {
        FUZZ_CHECK(!hasControl(problem));
        const QRegularExpressionMatch match = namesLine.match(problem);
        FUZZ_CHECK(match.hasMatch());
        const qsizetype number = match.captured(1).toLongLong();
        FUZZ_CHECK(number >= 1 && number <= lines.size());
        // The line alone, at the same place: a byte order mark counts only on the first line.
        Settings::Snapshot alone;
        Settings::readFileText(kPath, QByteArray(number > 1 ? 1 : 0, '\n') + lines[number - 1],
                               alone);
        FUZZ_CHECK(alone.problems.size() == 1);
    }
    return 0;
}
