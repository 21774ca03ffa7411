/*
 * Helpers that turn names and patterns into the spellings the generator needs. Texts come in and
 * go out as UTF-8; where single characters matter, they are handled as a QString in between, so
 * that an umlaut counts as one character. The functions keep no state and don't depend on each
 * other.
 */
#include "TextForms.h"

#include "IdsAndDates.h"

#include <QString>

namespace demo {

namespace {

// Indexed by code point minus 0x0430, so the order must follow the Unicode block and there must be
// 32 entries, one for each letter up to 0x044F. The two signs without a sound of their own have
// empty entries.
const char* const CyrillicLatin[] = {
    "a", "b", "w", "g", "d", "e",  "sch", "s",    "i",   "j",       "k", "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f", "ch", "z",   "tsch", "sch", "schtsch", "",  "y", "",  "e", "ju", "ja"};

} // namespace

// "Jürgen Groß" becomes "juergen-gross". The result is empty if no character can be kept.
QByteArray asciiSlug(const QByteArray& utf8) {
    // Lower-casing comes first, so the branches and the table need only the small letters.
    const QString lower = QString::fromUtf8(utf8).toLower();
    QString spelled;
    for (const QChar c : lower) {
        const char16_t u = c.unicode();
        if (u == u'ä')
            spelled += QStringLiteral("ae");
        else if (u == u'ö')
            spelled += QStringLiteral("oe");
        else if (u == u'ü')
            spelled += QStringLiteral("ue");
        else if (u == u'ß')
            spelled += QStringLiteral("ss");
        else if (u == u'ı')
            spelled += u'i';
        else if (u == u'ł')
            spelled += u'l';
        else if (u == u'đ')
            spelled += u'd';
        else if (u == u'ё')
            spelled += QStringLiteral("jo");
        else if (u >= 0x0430 && u <= 0x044F)
            spelled += QLatin1String(CyrillicLatin[u - 0x0430]);
        else if (u == u' ')
            spelled += u'-';
        else
            spelled += c;
    }
    // The decomposition splits "é" into "e" and a separate accent, which the filter then drops.
    // Letters such as "ł", "đ" and "ı" have no such decomposition and would vanish here, which is
    // why they are replaced above.
    QByteArray slug;
    for (const QChar c : spelled.normalized(QString::NormalizationForm_D)) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '-')
            slug += static_cast<char>(u);
    }
    return slug;
}

// A count beyond the length gives the whole text. The cut comes before the upper-casing.
QByteArray initials(const QByteArray& utf8, int count) {
    return QString::fromUtf8(utf8).left(count).toUpper().toUtf8();
}

// Each place holder is replaced wherever it occurs. The second pass runs over the result of the
// first, so a "%2" inside the first value would be replaced too.
QByteArray fill(const char* pattern, const QByteArray& first, const QByteArray& second) {
    QByteArray text(pattern);
    text.replace("%1", first);
    text.replace("%2", second);
    return text;
}

// 0 gives "a", 25 "z", 26 "a2" and 53 "b3" (53 % 26 = 1, 53 / 26 + 1 = 3). The number must not be
// negative.
QByteArray parallelSuffix(int parallel) {
    QByteArray suffix(1, static_cast<char>('a' + parallel % 26));
    if (parallel >= 26)
        suffix += number(parallel / 26 + 1);
    return suffix;
}

} // namespace demo
