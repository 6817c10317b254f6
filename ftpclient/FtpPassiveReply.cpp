/*
 * Reads the data port out of the server's answers to EPSV and PASV. Both parsers build on
 * readNumber, which moves a position along the text and limits the digits, leaving the range check
 * to its caller. Text that does not fit gives an empty result, not a partial one.
 */
#include "ftpclient/FtpPassiveReply.h"

#include <array>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number of at most maxDigits digits at text[at], moving at past it.
std::optional<uint> readNumber(const QByteArray &text, qsizetype &at, int maxDigits) {
    uint value = 0;
    int digits = 0;
    while (at < text.size() && isDigit(text[at])) {
        // The limit also rules out overflow: five digits make at most 99999.
        if (++digits > maxDigits)
            return std::nullopt;
        value = value * 10 + static_cast<uint>(text[at] - '0');
        ++at;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

// Six numbers of 0 to 255 separated by commas, starting at text[at].
std::optional<std::array<uint, 6>> readSixNumbers(const QByteArray &text, qsizetype at) {
    std::array<uint, 6> numbers{};
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != ',')
                return std::nullopt;
            ++at;
        }
        const std::optional<uint> number = readNumber(text, at, 3);
        if (!number || *number > 255)
            return std::nullopt;
        numbers[i] = *number;
    }
    return numbers;
}

} // namespace

std::optional<quint16> extendedPassivePort(const QByteArray &text) {
    qsizetype at = text.indexOf('(');
    // Makes sure that the delimiter, the two after it and one more character exist before they are
    // read below.
    if (at < 0 || at + 4 >= text.size())
        return std::nullopt;
    const char delimiter = text[++at];
    if (delimiter < '!' || delimiter > '~' || isDigit(delimiter))
        return std::nullopt;
    if (text[at + 1] != delimiter || text[at + 2] != delimiter)
        return std::nullopt;
    // From the first delimiter to the first digit of the port: in (|||6446|) from index 1 to index
    // 4. A digit as delimiter was refused above, as it could not be told from the port.
    at += 3;
    const std::optional<uint> port = readNumber(text, at, 5);
    if (!port || *port == 0 || *port > 65535)
        return std::nullopt;
    if (at + 1 >= text.size() || text[at] != delimiter || text[at + 1] != ')')
        return std::nullopt;
    return static_cast<quint16>(*port);
}

std::optional<FtpPassiveTarget> passiveTarget(const QByteArray &text) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        // A run starts only where a number starts.
        if (!isDigit(text[at]) || (at > 0 && isDigit(text[at - 1])))
            continue;
        const std::optional<std::array<uint, 6>> n = readSixNumbers(text, at);
        if (!n)
            continue;
        // For 10,0,0,5,19,137 the port is 19 * 256 + 137 = 5001.
        const uint port = (*n)[4] * 256 + (*n)[5];
        if (port == 0)
            return std::nullopt;
        FtpPassiveTarget target;
        target.address = QHostAddress(((*n)[0] << 24) | ((*n)[1] << 16) | ((*n)[2] << 8) | (*n)[3]);
        target.port = static_cast<quint16>(port);
        return target;
    }
    return std::nullopt;
}
