#include "ValueText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <charconv>
#include <cmath>

namespace db {

namespace {

// Two digits of a number below 100 into text at `at`.
void putTwoDigits(char16_t* at, int n) {
    at[0] = char16_t(u'0' + n / 10);
    at[1] = char16_t(u'0' + n % 10);
}

// A date the direct way writes: every valid date of the years 1 to 9999.
bool isPlainDate(QDate date) {
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

template <typename Number> QString shortestFixed(Number value) {
    if (value == 0)
        return QStringLiteral("0"); // also -0
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return QString::fromLatin1(text, result.ptr - text);
}

} // namespace

QString dateText(QDate date) {
    if (!isPlainDate(date))
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    // Written directly: an export reads hundreds of thousands of dates.
    char16_t text[10] = {0, 0, u'.', 0, 0, u'.'};
    putTwoDigits(text, date.day());
    putTwoDigits(text + 3, date.month());
    putTwoDigits(text + 6, date.year() / 100);
    putTwoDigits(text + 8, date.year() % 100);
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QString timestampText(QDate date, QTime time) {
    if (time == QTime(0, 0))
        return dateText(date);
    if (!isPlainDate(date) || !time.isValid())
        return QDateTime(date, time).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    // The wall-clock time as stored: no time zone applies, not even to an hour that the local
    // clocks skip when summer time begins.
    char16_t text[9] = {0, 0, u':', 0, 0, u':'};
    putTwoDigits(text, time.hour());
    putTwoDigits(text + 3, time.minute());
    putTwoDigits(text + 6, time.second());
    return dateText(date) + u' ' + QString(reinterpret_cast<const QChar*>(text), 8);
}

QString valueText(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return dateText(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return timestampText(dt.date(), dt.time());
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
        return doubleText(value.toDouble());
    case QMetaType::Float:
        return shortestFixed(value.toFloat());
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

std::optional<qlonglong> wholeNumber(QStringView text) {
    const QStringView digits = text.startsWith(u'-') ? text.mid(1) : text;
    // No leading zero, and no sign before a zero.
    if (digits.isEmpty() || (digits.front() == u'0' && text.size() > 1))
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool inRange = false;
    const qlonglong number = text.toLongLong(&inRange);
    return inRange ? std::optional<qlonglong>(number) : std::nullopt;
}

QString doubleText(double value) {
    return shortestFixed(value);
}

QString realText(double value) {
    const auto single = static_cast<float>(value);
    if (std::isfinite(value) && static_cast<double>(single) == value)
        return shortestFixed(single);
    return shortestFixed(value);
}

std::optional<QString> decimalText(QStringView driverText) {
    const QStringView text = driverText.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // All digits in order, and where the point stands among them.
    QString digits;
    qsizetype point = -1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9')
            digits += c;
        else if ((c == u'.' || c == u',') && point < 0)
            point = digits.size();
        else
            break;
    }
    if (digits.isEmpty())
        return std::nullopt;
    if (point < 0)
        point = digits.size();
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        bool ok = false;
        const int exponent = text.mid(i + 1).toInt(&ok);
        // A decimal column holds at most some dozens of digits; a larger exponent is no value.
        if (!ok || std::abs(exponent) > 1000)
            return std::nullopt;
        point += exponent;
        i = text.size();
    }
    if (i != text.size())
        return std::nullopt;
    // Pad so that the point falls within or at the ends of the digits.
    if (point < 0) {
        digits.prepend(QString(-point, u'0'));
        point = 0;
    }
    if (point > digits.size())
        digits.append(QString(point - digits.size(), u'0'));
    QString whole = digits.left(point);
    QString fraction = digits.mid(point);
    while (whole.size() > 1 && whole.front() == u'0')
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    QString result = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    if (negative && result != u"0")
        result.prepend(u'-');
    return result;
}

} // namespace db
