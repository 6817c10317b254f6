/*
 * Splits text into host, port and directory by pure string checks, without looking any name up.
 * parseHostName deals with bare IPv6 addresses and passes the rest to parseHostPort, which checks
 * the host first and leaves the port to withPort and parsePortNumber. Failures come back as a
 * HostPort with its fault set and an empty host. splitSiteEntry only cuts an entry apart, so its
 * host part still has to go through one of the parsers.
 */
#include "common/core/HostPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

constexpr qsizetype kMaxNameLength = 253;
constexpr qsizetype kMaxLabelLength = 63;
constexpr qsizetype kMaxDirectoryLength = 255;

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isAsciiAlphanumeric(QChar c) {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDottedIpv4(QStringView text) {
    qsizetype parts = 0;
    for (const QStringView part : text.tokenize(u'.')) {
        // tokenize keeps empty parts, so "1..2.3" fails here. The limit of three characters also
        // keeps toUInt far from overflow.
        if (++parts > 4 || part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part)
            if (!isAsciiDigit(c))
                return false;
        // A lone "0" is allowed, "01" is not.
        if (part.size() > 1 && part[0] == u'0')
            return false;
        if (part.toUInt() > 255)
            return false;
    }
    return parts == 4;
}

bool isIpv6(QStringView text) {
    if (text.isEmpty() || text.size() > INET6_ADDRSTRLEN)
        return false;
    QByteArray ascii;
    for (const QChar c : text) {
        // The cast to char below would cut a wider character down to some other byte, so these are
        // refused first.
        if (c.unicode() > 0x7f)
            return false;
        ascii.append(char(c.unicode()));
    }
    in6_addr address;
    return ::inet_pton(AF_INET6, ascii.constData(), &address) == 1;
}

// Empty text counts as all digits, so callers rule it out beforehand.
bool isAllDigits(QStringView text) {
    for (const QChar c : text)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

bool isHostName(QStringView text) {
    // Just one final dot is dropped: "a.." still ends in an empty label and fails. The chop works
    // on a local view, so the caller's host keeps its dot.
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text.isEmpty() || text.size() > kMaxNameLength)
        return false;
    QStringView last;
    for (const QStringView label : text.tokenize(u'.')) {
        if (label.isEmpty() || label.size() > kMaxLabelLength || label.front() == u'-' ||
            label.back() == u'-')
            return false;
        for (const QChar c : label)
            if (!isAsciiAlphanumeric(c) && c != u'-')
                return false;
        last = label;
    }
    return !isAllDigits(last);
}

HostPort fault(HostPortFault kind, QStringView portText = {}) {
    HostPort result;
    result.fault = kind;
    result.portText = portText.toString();
    return result;
}

// The host and the optional ":port" after it.
HostPort withPort(QStringView host, std::optional<QStringView> portText) {
    HostPort result;
    // No port text and empty port text differ: "host" succeeds with port 0, "host:" is a Port
    // fault.
    if (portText) {
        const std::optional<quint16> port = parsePortNumber(*portText);
        if (!port)
            return fault(HostPortFault::Port, *portText);
        result.port = *port;
        result.portText = portText->toString();
    }
    result.host = host.toString();
    return result;
}

} // namespace

std::optional<quint16> parsePortNumber(QStringView text) {
    // Five digits give at most 99999, which fits uint, so the range check below sees the true
    // number. Leading zeros pass: "00080" is 80.
    if (text.isEmpty() || text.size() > 5 || !isAllDigits(text))
        return std::nullopt;
    const uint number = text.toUInt();
    if (number == 0 || number > 65535)
        return std::nullopt;
    return static_cast<quint16>(number);
}

HostPort parseHostPort(QStringView text) {
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        // For "[::1]:21" the bracket closes at 4, so sliced(1, 3) is "::1" and the rest is ":21".
        // "[]" yields an empty address and fails.
        if (close < 0 || !isIpv6(text.sliced(1, close - 1)))
            return fault(HostPortFault::Host);
        const QStringView rest = text.sliced(close + 1);
        if (rest.isEmpty())
            return withPort(text.sliced(1, close - 1), std::nullopt);
        if (!rest.startsWith(u':'))
            return fault(HostPortFault::Host);
        return withPort(text.sliced(1, close - 1), rest.sliced(1));
    }
    // The first colon decides: "a:1:2" has host "a" and port text "1:2", a Port fault.
    const qsizetype colon = text.indexOf(u':');
    const QStringView host = colon < 0 ? text : text.first(colon);
    if (!isDottedIpv4(host) && !isHostName(host))
        return fault(HostPortFault::Host);
    if (colon < 0)
        return withPort(host, std::nullopt);
    return withPort(host, text.sliced(colon + 1));
}

HostPort parseHostName(QStringView text) {
    // Two or more colons without a bracket can only be a bare IPv6 address, so here "a:1:2" is a
    // Host fault instead.
    if (!text.startsWith(u'[') && text.count(u':') > 1) {
        if (!isIpv6(text))
            return fault(HostPortFault::Host);
        HostPort result;
        result.host = text.toString();
        return result;
    }
    return parseHostPort(text);
}

SiteEntryParts splitSiteEntry(const QString &entry) {
    qsizetype start = 0;
    while (start < entry.size() && entry[start] == u'/')
        ++start;
    // "//mix.example:21/pub" gives host "mix.example:21" and directory "/pub". An entry of slashes
    // alone gives two empty parts.
    qsizetype end = entry.indexOf(u'/', start);
    if (end < 0)
        end = entry.size();
    SiteEntryParts parts;
    parts.host = entry.sliced(start, end - start);
    parts.directory = entry.sliced(end).left(kMaxDirectoryLength);
    return parts;
}
