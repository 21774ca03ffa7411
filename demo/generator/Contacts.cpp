/*
 * Makes the contact data of people and firms: telephone, fax and mobile numbers, street lines and
 * mail addresses. personalContacts picks a weighted pattern of two slot types and lets
 * contactValue fill a slot by its type, while the number functions can also be called directly.
 * Spellings vary by cumulative limits on a roll below 100. Everything is drawn from the Random
 * passed in, so the count and order of draws decide the result, and two draws are not put into one
 * sum, where their order would be open.
 */
#include "Contacts.h"

#include "IdsAndDates.h"
#include "TextForms.h"

namespace demo {

namespace {

// The number in a contact slot, fitting its type. A slot without a type holds a telephone
// number in slot 1 and a mobile number in slot 2, as the database's users keep it.
QByteArray contactValue(Random& random, const QByteArray& type, int slot, const Person& person,
                        const Place& place) {
    if (random.percent(1))
        return {};
    // Must come before the type tests: without a type the slot number decides, and the last return
    // would give slot 2 a landline.
    if (type.isEmpty())
        return slot == 1 ? landline(random, place) : mobile(random);
    if (type.contains("EMAIL"))
        return mailAddress(random, person);
    if (type.toUpper().startsWith("HANDY") || type == "MOBIL")
        return mobile(random);
    if (type.startsWith("FAX"))
        return faxNumber(random, place);
    if (type == "TELD" || type == "TELPD" || type == "G")
        return businessPhone(random, place);
    return landline(random, place);
}

const ContactPattern& contactPattern(Random& random) {
    int total = 0;
    for (const ContactPattern& pattern : contactPatterns())
        total += pattern.weight;
    // A weight covers a stretch of the roll: with weights 5, 3 and 2 a roll of 6 passes the first,
    // leaves 1 and takes the second. A roll below the total returns inside the loop.
    int roll = random.below(total);
    for (const ContactPattern& pattern : contactPatterns()) {
        if (roll < pattern.weight)
            return pattern;
        roll -= pattern.weight;
    }
    return contactPatterns().back();
}

} // namespace

QByteArray digits(Random& random, int count) {
    QByteArray text;
    // The first digit is 1 to 9, so the text never begins with 0; even a count of 0 yields this
    // one digit.
    text += static_cast<char>('1' + random.below(9));
    for (int i = 1; i < count; ++i)
        text += static_cast<char>('0' + random.below(10));
    return text;
}

QByteArray landline(Random& random, const Place& place) {
    const QByteArray area = place.vorwahl;
    const QByteArray subscriber =
        digits(random, area.size() <= 4 ? random.between(6, 7) : random.between(5, 6));
    // A code that already starts with + must not reach the last form, which puts +49 in place of
    // the first character: 0711 becomes +49 711.
    if (area.startsWith('+'))
        return area + ' ' + subscriber;
    const int roll = random.below(100);
    if (roll < 60)
        return area + ' ' + subscriber;
    if (roll < 85)
        return area + '/' + subscriber;
    if (roll < 90)
        return area + '-' + subscriber;
    return "+49 " + area.mid(1) + ' ' + subscriber;
}

QByteArray businessPhone(Random& random, const Place& place) {
    const QByteArray area = place.vorwahl;
    const QByteArray subscriber = digits(random, random.between(4, 6));
    return area + ' ' + subscriber + '-' + digits(random, random.between(2, 3));
}

QByteArray faxNumber(Random& random, const Place& place) {
    const QByteArray area = place.vorwahl;
    return area + ' ' + digits(random, random.between(5, 6)) + "-99";
}

QByteArray mobile(Random& random) {
    const QByteArray prefix = random.pick(mobilePrefixes());
    const QByteArray subscriber = digits(random, random.between(7, 8));
    const int roll = random.below(100);
    if (roll < 55)
        return prefix + ' ' + subscriber;
    if (roll < 80)
        return prefix + '/' + subscriber;
    if (roll < 90)
        return prefix + '-' + subscriber;
    return "+49 " + prefix.mid(1) + ' ' + subscriber;
}

QByteArray streetLine(Random& random) {
    const QByteArray street = random.pick(streets());
    const int roll = random.below(100);
    if (roll < 2)
        return street;
    // The limits below give a letter to 10 percent, /1 to 3 and a range to 2. For the range the
    // house number is read back from the line, so 12 becomes 12-14.
    QByteArray line = street + ' ' + number(random.between(1, 120));
    if (roll < 12)
        line += static_cast<char>('a' + random.below(4));
    else if (roll < 15)
        line += "/1";
    else if (roll < 17)
        line += '-' + number(line.mid(street.size() + 1).toInt() + 2);
    return line;
}

QByteArray mailAddress(Random& random, const Person& person) {
    const QByteArray first = asciiSlug(person.firstName);
    const QByteArray last = asciiSlug(person.lastName);
    QByteArray local;
    switch (random.below(5)) {
    case 0:
        local = first + '.' + last;
        break;
    case 1:
        local = first.left(1) + '.' + last;
        break;
    case 2:
        local = last + '.' + first;
        break;
    case 3:
        local = first + number(random.between(1, 99));
        break;
    default:
        local = last + number(random.between(1970, 2012));
        break;
    }
    QByteArray address = local + '@' + random.pick(mailDomains());
    if (random.percent(3) && !address.isEmpty())
        address[0] = static_cast<char>(address[0] - 'a' + 'A');
    return address;
}

Contacts personalContacts(Random& random, const Person& person, const Place& place, int faxPercent,
                          int mailPercent) {
    Contacts result;
    // 8 percent have no slot at all and keep null types and numbers.
    if (!random.percent(8)) {
        const ContactPattern& chosen = contactPattern(random);
        result.type1 = chosen.type1;
        result.type2 = chosen.type2;
        result.tel1 = contactValue(random, result.type1, 1, person, place);
        // A typed second slot goes to contactValue without a draw here; an untyped one does so in
        // 85 percent of cases and then holds a mobile number.
        if (chosen.type2 != nullptr || random.percent(85))
            result.tel2 = contactValue(random, result.type2, 2, person, place);
    }
    if (random.percent(faxPercent))
        result.telefax = faxNumber(random, place);
    if (random.percent(mailPercent))
        result.email = mailAddress(random, person);
    return result;
}

} // namespace demo
