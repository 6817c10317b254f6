// A site entry split into host and directory, its host-port by the one grammar, and the
// endpoint the FTP client would connect to. The input is the entry, optionally followed by
// a NUL and the port setting.

#include "common/core/HostPort.h"
#include "common/core/MwError.h"
#include "ftpclient/FtpEndpoint.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool isHostCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'.' || c == u'-' || c == u':';
}

// An accepted host-port accounts for every character of its text.
void checkAccepted(const HostPort &parsed, const QString &text) {
    FUZZ_CHECK(!parsed.host.isEmpty());
    for (const QChar c : parsed.host)
        FUZZ_CHECK(isHostCharacter(c));
    QString rebuilt = parsed.host.contains(u':') && text.startsWith(u'[')
                          ? u'[' + parsed.host + u']'
                          : parsed.host;
    if (parsed.port != 0) {
        FUZZ_CHECK(parsed.portText.toUInt() == parsed.port);
        rebuilt += u':' + parsed.portText;
    }
    FUZZ_CHECK(rebuilt == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QStringList words = inputWords(inputBytes(data, size));
    const QString entry = words.value(0);
    const QString port = words.size() > 1 ? words[1] : QStringLiteral("ftp");

    const SiteEntryParts parts = splitSiteEntry(entry);
    FUZZ_CHECK(!parts.host.contains(u'/'));
    FUZZ_CHECK(parts.directory.size() <= 255);
    FUZZ_CHECK(parts.directory.isEmpty() || parts.directory.startsWith(u'/'));
    FUZZ_CHECK(entry.contains(parts.host + parts.directory));

    for (const QString &text : {parts.host, entry}) {
        const HostPort strict = parseHostPort(text);
        const HostPort lenient = parseHostName(text);
        if (strict.ok()) {
            checkAccepted(strict, text);
            // The client's HostName takes every host-port, and reads it the same way.
            FUZZ_CHECK(lenient.ok() && lenient.host == strict.host && lenient.port == strict.port);
        }
        if (lenient.ok()) {
            checkAccepted(lenient, text);
            FUZZ_CHECK(strict.ok() || (lenient.port == 0 && lenient.host.count(u':') > 1));
        } else {
            FUZZ_CHECK(lenient.host.isEmpty() && lenient.port == 0);
        }
        bool raised = false;
        try {
            const FtpEndpoint endpoint = parseFtpEndpoint(text, port);
            FUZZ_CHECK(!endpoint.host.isEmpty());
            FUZZ_CHECK(endpoint.port != 0);
            FUZZ_CHECK(endpoint.host == parseHostName(text.trimmed()).host);
        } catch (const MwError &) {
            // Boundary: the harness stands where runGuarded would show the error; the request
            // is refused before any connection.
            raised = true;
        }
        if (lenient.ok() && (lenient.port != 0 || parsePortNumber(port) ||
                             port.compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0))
            FUZZ_CHECK(!raised);
    }
    return 0;
}
