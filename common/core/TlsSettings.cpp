/*
 * Turns the text of the encryption settings into values, and a digest back into text. The list
 * parser sends each part through the parser for one fingerprint, and the first bad part discards
 * the whole list.
 */
#include "common/core/TlsSettings.h"

namespace {

constexpr qsizetype kDigestBytes = 32;

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<FtpTlsMode> parseFtpTlsMode(const QString &text) {
    const std::pair<const char *, FtpTlsMode> modes[] = {
        {"auto", FtpTlsMode::Auto}, {"require", FtpTlsMode::Require}, {"off", FtpTlsMode::Off}};
    for (const auto &[name, mode] : modes)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return mode;
    return std::nullopt;
}

std::optional<QByteArray> parseTlsFingerprint(QStringView text) {
    static const QLatin1String kPrefix("sha256 Fingerprint=");
    if (text.startsWith(kPrefix, Qt::CaseInsensitive))
        text = text.sliced(kPrefix.size());
    // Either 64 digits, or 32 pairs with one colon between each two.
    const bool colons = text.size() == 3 * kDigestBytes - 1;
    if (!colons && text.size() != 2 * kDigestBytes)
        return std::nullopt;
    // The length alone picks the form: 3 * 32 - 1 = 95 characters with colons, 64 without. It also
    // keeps text[i + 1] in range, as the last pair starts at 93 or 62.
    const qsizetype step = colons ? 3 : 2;
    QByteArray digest;
    for (qsizetype i = 0; i < text.size(); i += step) {
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        // The last pair has no colon after it, hence the bound before text[i + 2].
        if (high < 0 || low < 0 || (colons && i + 2 < text.size() && text[i + 2] != u':'))
            return std::nullopt;
        // "AB" becomes 10 * 16 + 11 = 171.
        digest.append(static_cast<char>(high * 16 + low));
    }
    return digest;
}

std::optional<QList<QByteArray>> parseTlsFingerprints(const QString &text, QString *bad) {
    QList<QByteArray> digests;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString written = part.trimmed();
        // SkipEmptyParts keeps a part made of blanks, which is empty only after trimming. A text
        // without fingerprints gives an empty list, not a failure.
        if (written.isEmpty())
            continue;
        const std::optional<QByteArray> digest = parseTlsFingerprint(written);
        if (!digest) {
            if (bad)
                *bad = written;
            return std::nullopt;
        }
        digests.append(*digest);
    }
    return digests;
}

QString formatTlsFingerprint(const QByteArray &digest) {
    return QString::fromLatin1(digest.toHex(':').toUpper());
}
