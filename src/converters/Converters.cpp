/*
 * Maps one text value to another for output: digit tests and street splitting, date rewriting,
 * code tables and lower-casing. Each function depends on its arguments alone, so calls need no
 * order. The code tables differ in what they do with a code they don't list: some pass it through,
 * others fold it into a default. Only FormatDate rejects input by throwing.
 */
#include "Converters.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace {

// ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

qsizetype firstDigit(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isDigit(text[i]))
            return i;
    }
    return -1;
}

} // namespace

// Empty text counts as numeric because no character fails the test, so NumericFlag gives "1" for
// it. A sign, blank or decimal point makes it false.
bool Converters::IsNumeric(QStringView text) {
    for (QChar c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

QString Converters::NumericFlag(const QString& text) {
    return IsNumeric(text) ? QStringLiteral("1") : QStringLiteral("0");
}

// Cuts before the first digit and keeps the blank there: "Hauptstr. 12a" gives "Hauptstr. " here
// and "12a" from HouseNumberPart. A digit inside the name splits early: "Platz 3 Nr. 5" gives
// "Platz " and "3 Nr. 5".
QString Converters::StreetPart(const QString& street) {
    const qsizetype at = firstDigit(street);
    return at < 0 ? street : street.left(at);
}

QString Converters::HouseNumberPart(const QString& street) {
    const qsizetype at = firstDigit(street);
    return at < 0 ? QString() : street.mid(at);
}

QString Converters::RemoveLineBreaks(const QString& text) {
    QString result = text;
    result.remove(QChar(u'\r'));
    result.remove(QChar(u'\n'));
    return result;
}

QString Converters::FormatDate(const QString& text) {
    if (text.isEmpty())
        return {};
    // The database layer writes dd.MM.yyyy, a timestamp with " hh:mm:ss" behind it; single-digit
    // day and month and a time without seconds are read as well.
    static const QRegularExpression form(QStringLiteral(
        R"(^([0-9]{1,2})\.([0-9]{1,2})\.([0-9]{4})(?: ([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (m.hasMatch()) {
        // The pattern checks only the shape; "31.02.2024" matches it and is turned down by
        // isValid().
        const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        const bool timeOk = m.captured(4).isEmpty() ||
                            QTime::isValid(m.captured(4).toInt(), m.captured(5).toInt(),
                                           m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (date.isValid() && timeOk) {
            // The time is checked but not written, and the day gets no leading zero: "05.03.2024
            // 10:15" becomes "5.03.2024".
            return QStringLiteral("%1.%2.%3")
                .arg(date.day())
                .arg(date.month(), 2, 10, QChar(u'0'))
                .arg(date.year(), 4, 10, QChar(u'0'));
        }
    }
    throw ConversionError(QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(text));
}

QString Converters::ConvertKonfession(const QString& code) {
    if (code.isEmpty())
        return QStringLiteral("OA");
    if (code == u"ISL" || code == u"ALE")
        return QStringLiteral("IS");
    if (code == u"SYR")
        return QStringLiteral("GRO");
    if (code == u"SO")
        return QStringLiteral("KE");
    return code;
}

QString Converters::ConvertAnrede(const QString& code) {
    return code == u"H" ? QStringLiteral("Herr") : QStringLiteral("Frau");
}

// Yields only "F", "H" or empty text; a code not listed here ends as "H".
QString Converters::NormalizeAnredeCode(const QString& code) {
    if (code == u"HF" || code == u"ZF")
        return QStringLiteral("F");
    if (code == u"ZH")
        return QStringLiteral("H");
    if (code == u"FA")
        return {};
    if (code == u"F")
        return QStringLiteral("F");
    if (code.isEmpty())
        return {};
    return QStringLiteral("H");
}

QString Converters::ConvertGeschlecht(const QString& code) {
    if (code == u"w" || code == u"F")
        return QStringLiteral("1");
    return QStringLiteral("0");
}

QString Converters::DefaultIfEmpty(const QString& value, const QString& fallback) {
    return value.isEmpty() ? fallback : value;
}

QString Converters::ConvertStatusCode(const QString& code) {
    if (code == u"LP" || code == u"LE")
        return QStringLiteral("L");
    if (code == u"UN")
        return QStringLiteral("H");
    if (code == u"VH")
        return QStringLiteral("V");
    return code;
}

// A code outside the list comes back unchanged, not as "0", so empty text stays empty.
QString Converters::SorgerechtFlag(const QString& code) {
    static const QStringView custody[] = {u"M", u"V", u"E", u"H", u"B", u"VW", u"PF", u"VO"};
    for (QStringView c : custody) {
        if (code == c)
            return QStringLiteral("1");
    }
    return code;
}

QString Converters::AnsiLower(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        // These capitals lie 0x20 below their small letters: U+00C4 becomes U+00E4. U+00D7 is the
        // multiplication sign, which the shift would turn into the division sign.
        if ((u >= u'A' && u <= u'Z') || (u >= 0x00C0 && u <= 0x00DE && u != 0x00D7))
            c = QChar(static_cast<char16_t>(u + 0x20));
        else if (u == 0x0160 || u == 0x0152 || u == 0x017D)
            c = QChar(static_cast<char16_t>(u + 1));
        else if (u == 0x0178)
            c = QChar(u'\u00FF');
    }
    return result;
}
