/*
 * Draws origins, persons, home places and birth dates and writes address rows for schools and
 * students alike. The drawing functions leave the tables alone; only writeAddress changes the
 * context, taking the next ad_id from it and adding one row.
 */
#include "People.h"

namespace demo {

const Origin& randomOrigin(Random& random) {
    int total = 0;
    for (const Origin& candidate : origins())
        total += candidate.weight;
    int roll = random.below(total);
    for (const Origin& candidate : origins()) {
        if (roll < candidate.weight)
            return candidate;
        // Shifts the roll into the next origin's range: with weights 5, 3 and 2, a roll of 6
        // misses the first, becomes 1 and picks the second.
        roll -= candidate.weight;
    }
    return origins().front();
}

Person makePerson(Random& random, const Origin& origin, bool female, bool child,
                  const Surname* family) {
    Person result;
    result.female = female;
    const std::span<const char* const> firstNames =
        child ? (female ? origin.girls : origin.boys) : (female ? origin.women : origin.men);
    result.firstName = random.pick(firstNames);
    const Surname& surname = family != nullptr ? *family : random.pick(origin.surnames);
    result.lastName = female ? surname.female : surname.male;
    // Compares addresses, so origin must be the table's own entry and not a copy.
    if (&origin == &germanOrigin() && random.perMille(15))
        result.nameAddition = random.pick(nameAdditions());
    return result;
}

const Place& randomHomePlace(Random& random) {
    if (random.percent(3))
        return random.pick(foreignPlaces());
    return random.pick(homePlaces());
}

QDate birthDate(Random& random, int age) {
    // For age 10 and a reference day of 15 September, the range runs from 16 September eleven
    // years back to about 15 September ten years back. The day after the reference day must exist
    // in the same month, or the date is invalid.
    return QDate(CurrentYear - age - 1, referenceDay().month(), referenceDay().day() + 1)
        .addDays(random.below(365));
}

qint64 writeAddress(GeneratorContext& context, const Address& address) {
    const qint64 adId = context.nextAdId++;
    // Callers must have set place, which starts out null.
    const Place& place = *address.place;
    const Contacts& c = address.contacts;
    context.tables.adresse.row()
        .integer(adId)
        .id(address.puId)
        .text(address.type)
        .text(address.anrede)
        .text(address.name1)
        .text(address.name2)
        .text(address.name3)
        .text(address.street)
        .text(place.plz)
        .text(place.ort)
        .text(place.ortsTeil)
        .text(address.lkz)
        .text(place.gemKz)
        .text(address.staat)
        .text(c.type1)
        .text(c.tel1)
        .text(c.type2)
        .text(c.tel2)
        .text(c.telefax)
        .text(c.email)
        .text(address.www);
    return adId;
}

} // namespace demo
