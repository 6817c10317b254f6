// A site entry split into host and directory, and the endpoint the FTP client would connect
// to. The input is the entry, optionally followed by a NUL and the port setting.

#include "common/MwError.h"
#include "ftp/FtpEndpoint.h"
#include "ftp/ListingParser.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QStringList words = inputWords(inputBytes(data, size));
    const QString entry = words.value(0);
    const QString port = words.size() > 1 ? words[1] : QStringLiteral("ftp");

    const SiteEntryParts parts = splitSiteEntry(entry);
    FUZZ_CHECK(!parts.host.contains(u'/'));
    FUZZ_CHECK(parts.directory.size() <= 255);
    FUZZ_CHECK(parts.host.isEmpty() || entry.contains(parts.host + parts.directory));

    for (const QString &hostName : {parts.host, entry}) {
        try {
            const FtpEndpoint endpoint = parseFtpEndpoint(hostName, port);
            FUZZ_CHECK(!endpoint.host.isEmpty());
            FUZZ_CHECK(endpoint.port != 0);
        } catch (const MwError &) {
            // refused before any connection: what the request's start raises
        }
    }
    return 0;
}
