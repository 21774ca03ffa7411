/*
 * Orders database values by their text alone. compareValues() settles empty values first, then
 * parses both texts as the column's kind, and ranks a text that does not parse behind those that
 * do. Values still level after that go to compareCodePoints(), which also orders plain text
 * columns.
 */
#include "ValueOrder.h"

#include <algorithm>
#include <array>
#include <optional>

namespace db {

namespace {

// A decimal text split into its parts: sign, integer digits without leading zeros, fraction
// digits without trailing zeros.
struct Decimal {
    bool negative = false;
    QStringView whole;
    QStringView fraction;
};

// True for an empty text too, so decimalOf() has to rule out a number without digits itself.
bool allDigits(QStringView s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The parts are views into the given text, so "-007.50" gives negative, "7" and "5" without a
// copy, and the text must outlive them.
std::optional<Decimal> decimalOf(QStringView text) {
    Decimal d;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        d.negative = text.front() == u'-';
        text = text.mid(1);
    }
    const qsizetype point = text.indexOf(u'.');
    QStringView whole = point < 0 ? text : text.left(point);
    QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    // "5." and ".5" pass, while "-", "." and "1,5" do not; a second point fails as a non-digit in
    // the fraction.
    if ((whole.isEmpty() && fraction.isEmpty()) || !allDigits(whole) || !allDigits(fraction))
        return std::nullopt;
    while (!whole.isEmpty() && whole.front() == u'0')
        whole = whole.mid(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    d.whole = whole;
    d.fraction = fraction;
    if (whole.isEmpty() && fraction.isEmpty())
        d.negative = false; // -0 is 0
    return d;
}

int sign(int n) {
    return (n > 0) - (n < 0);
}

int compareMagnitudes(const Decimal& a, const Decimal& b) {
    // Without leading zeros the longer integer part is the larger: "100" beats "99", though as
    // text it would come first.
    if (a.whole.size() != b.whole.size())
        return a.whole.size() < b.whole.size() ? -1 : 1;
    if (const int c = a.whole.compare(b.whole); c != 0)
        return sign(c);
    // Digits the shorter fraction lacks are zeros.
    const qsizetype n = std::max(a.fraction.size(), b.fraction.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar x = i < a.fraction.size() ? a.fraction[i] : QChar(u'0');
        const QChar y = i < b.fraction.size() ? b.fraction[i] : QChar(u'0');
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

int compareDecimals(const Decimal& a, const Decimal& b) {
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    const int magnitude = compareMagnitudes(a, b);
    return a.negative ? -magnitude : magnitude;
}

// "dd.MM.yyyy" or "dd.MM.yyyy hh:mm:ss" as yyyyMMddhhmmss, which compares as text.
using TimeKey = std::array<char16_t, 14>;

// Only the digits and separators are checked, not whether the date exists in the calendar.
std::optional<TimeKey> timeKeyOf(QStringView text) {
    const bool withTime = text.size() == 19;
    if (!(text.size() == 10 || withTime) || text[2] != u'.' || text[5] != u'.' ||
        (withTime && (text[10] != u' ' || text[13] != u':' || text[16] != u':')))
        return std::nullopt;
    TimeKey key;
    // A date alone keeps zeros for its time, so "05.03.2024" gives 20240305000000, the same key as
    // with 00:00:00.
    key.fill(u'0');
    const auto take = [&](qsizetype from, qsizetype count, std::size_t to) {
        const QStringView digits = text.mid(from, count);
        if (!allDigits(digits))
            return false;
        std::copy(digits.utf16(), digits.utf16() + count, key.begin() + to);
        return true;
    };
    if (!take(6, 4, 0) || !take(3, 2, 4) || !take(0, 2, 6))
        return std::nullopt;
    if (withTime && (!take(11, 2, 8) || !take(14, 2, 10) || !take(17, 2, 12)))
        return std::nullopt;
    return key;
}

// Where a value stands among the others of its order: empty first, then the values of the
// column's kind, then texts that are none.
enum class Rank { Empty, OfKind, Other };

} // namespace

int compareCodePoints(QStringView a, QStringView b) {
    // Surrogates move above U+E000..U+FFFF, all other units keep their order.
    const auto weight = [](char16_t u) {
        // An emoji's first unit 0xD83D becomes 0xF83D and U+FFFD becomes 0xF7FD, so the emoji
        // comes later, as its code point demands.
        return u >= 0xD800 ? (u >= 0xE000 ? u - 0x800 : u + 0x2000) : int(u);
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return weight(x) < weight(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareValues(QStringView a, QStringView b, ValueOrder order) {
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    int byKind = 0;
    Rank rankA = Rank::OfKind;
    Rank rankB = Rank::OfKind;
    if (order == ValueOrder::Number) {
        const std::optional<Decimal> x = decimalOf(a);
        const std::optional<Decimal> y = decimalOf(b);
        rankA = x ? Rank::OfKind : Rank::Other;
        rankB = y ? Rank::OfKind : Rank::Other;
        if (x && y)
            byKind = compareDecimals(*x, *y);
    } else if (order == ValueOrder::Time) {
        const std::optional<TimeKey> x = timeKeyOf(a);
        const std::optional<TimeKey> y = timeKeyOf(b);
        rankA = x ? Rank::OfKind : Rank::Other;
        rankB = y ? Rank::OfKind : Rank::Other;
        if (x && y && *x != *y)
            byKind = *x < *y ? -1 : 1;
    }
    // Unequal ranks mean exactly one text parsed, and byKind is still 0.
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    // Reached with 0 by text columns, by two texts that both failed to parse, and by equal values:
    // "012" goes before "12".
    return byKind != 0 ? byKind : compareCodePoints(a, b);
}

} // namespace db
