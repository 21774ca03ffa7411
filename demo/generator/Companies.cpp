/*
 * Writes the betrieb rows: training companies first, then publishers. An address is written before
 * the company row that refers to it, and one publisher goes without. Both kinds share one run of
 * ids, since publishers count on from the number of training companies; they must therefore come
 * second. The new ids are stored in two separate lists of the context, from which later areas can
 * choose.
 */
#include "GeneratorAreas.h"
#include "People.h"
#include "TextForms.h"

#include <algorithm>

namespace demo {

namespace {

// The weights add up to 100 and so read as percentages; null and the empty text are separate
// choices.
const Choice CompanyLkz[] = {{"D", 75},          {nullptr, 12}, {"000", 3},
                             {"Deutschland", 4}, {"", 3},       {"BRD", 3}};

// The company's second name line, mostly empty.
QByteArray secondName(Random& random, const Place& place, const Person& owner) {
    switch (random.below(8)) {
    case 0:
        return "Niederlassung " + QByteArray(place.ort);
    case 1:
        return "Inh. " + owner.firstName + ' ' + owner.lastName;
    case 2:
        return "Ausbildungsleitung";
    default:
        return {};
    }
}

// The chamber as users key it: mostly the trade's, sometimes empty, a number or a short name.
QByteArray chamber(Random& random, const Trade& trade) {
    // The limits are cumulative: 80 percent the trade's own value, 8 null, 4 empty, 4 a number and
    // 4 a short name. A roll of 85 gives null, 93 a number.
    const int roll = random.below(100);
    return roll < 80   ? QByteArray(trade.chamber)
           : roll < 88 ? QByteArray()
           : roll < 92 ? QByteArray("")
           : roll < 96 ? number(random.between(1, 40))
                       : QByteArray(random.percent(50) ? "IHK" : "HWK");
}

void writeTrainingCompany(GeneratorContext& context, int index) {
    Random& random = context.random;
    // Derived from the list's length, so the first company is 400001, and the push_back at the end
    // moves the next one on.
    const qint64 btId = BtIdBase + 1 + static_cast<qint64>(context.trainingCompanies.size());
    const Trade& trade = random.pick(trades());
    const Place& place =
        random.percent(95) ? random.pick(homePlaces()) : random.pick(foreignPlaces());
    const Origin& ownerOrigin = random.percent(85) ? germanOrigin() : randomOrigin(random);
    const Person owner = makePerson(random, ownerOrigin, random.percent(30), false, nullptr);
    QByteArray name = QByteArray(trade.name) + ' ';
    name += trade.withOwnerName ? owner.lastName : QByteArray(place.ort);
    // Drawn even when the name has no owner and the form goes unused, so that the number of draws
    // here does not hang on the trade.
    const QByteArray legal = random.pick(legalForms());
    if (trade.withOwnerName && !legal.isEmpty())
        name += ' ' + legal;
    const QByteArray name2 = secondName(random, place, owner);
    const QByteArray slug =
        asciiSlug(QByteArray(trade.name) + '-' +
                  (trade.withOwnerName ? owner.lastName : QByteArray(place.ort)));
    Address address;
    address.type = "BT";
    address.name1 = name;
    address.street = random.percent(4) ? "Postfach " + digits(random, 4) : streetLine(random);
    address.place = &place;
    address.lkz =
        place.gemKz != nullptr ? QByteArray(choose(random, CompanyLkz)) : QByteArray(place.lkz);
    address.contacts.type1 = "G";
    address.contacts.tel1 = businessPhone(random, place);
    if (random.percent(30)) {
        address.contacts.type2 = "HANDY";
        address.contacts.tel2 = mobile(random);
    }
    if (random.percent(70))
        address.contacts.telefax = faxNumber(random, place);
    if (random.percent(75))
        address.contacts.email = (random.percent(50) ? "info@" : "ausbildung@") + slug + ".example";
    // The first company's web address holds a "~".
    if (index == 0)
        address.www = "www.example.org/~" + slug;
    else if (random.percent(55))
        address.www = (random.percent(80) ? "www." : "https://") + slug + ".example";
    const qint64 adId = writeAddress(context, address);

    context.tables.betrieb.row().integer(btId).integer(adId).text(name).text(name2).text("A").text(
        chamber(random, trade));
    context.trainingCompanies.push_back(btId);
}

// The last publisher's address is unknown.
void writePublishers(GeneratorContext& context) {
    Random& random = context.random;
    const std::span<const char* const> names = publisherNames();
    // Up to 34999 students there are 6 publishers, 50000 give 10, and 200000 or more the limit of
    // 40. The floor also keeps the list from being empty, as the library draws from it.
    const int publishers = std::max(6, std::min(40, context.options.students / 5000));
    for (int i = 0; i < publishers; ++i) {
        // The company list does not grow in this loop, so i supplies the step; with 15 companies
        // the publishers start at 400016.
        const qint64 btId =
            BtIdBase + 1 + static_cast<qint64>(context.trainingCompanies.size()) + i;
        const Place& place =
            publisherPlaces()[static_cast<std::size_t>(i) % publisherPlaces().size()];
        QByteArray name = names[static_cast<std::size_t>(i) % names.size()];
        // Past the end of the names they start over, and the repeats carry the town as well.
        if (static_cast<std::size_t>(i) >= names.size())
            name += ' ' + QByteArray(place.ort);
        qint64 adId = 0;
        if (i + 1 < publishers) {
            Address address;
            address.type = "BT";
            address.name1 = name;
            address.street = streetLine(random);
            address.place = &place;
            address.lkz = place.lkz;
            address.contacts.type1 = "G";
            address.contacts.tel1 = businessPhone(random, place);
            address.contacts.telefax = faxNumber(random, place);
            address.contacts.email = "vertrieb@" + asciiSlug(name) + ".example";
            address.www = "www." + asciiSlug(name) + ".example";
            adId = writeAddress(context, address);
        }
        context.tables.betrieb.row()
            .integer(btId)
            .id(adId)
            .text(name)
            .text(random.percent(30) ? QByteArray("Schulbuchabteilung") : QByteArray())
            .text("V")
            .null();
        context.publishers.push_back(btId);
    }
}

} // namespace

void writeCompanies(GeneratorContext& context) {
    // One company for 20 students but at least 15: 1000 students give 50, 200 give 15.
    const int companies = std::max(15, context.options.students / 20);
    for (int i = 0; i < companies; ++i)
        writeTrainingCompany(context, i);
    writePublishers(context);
}

} // namespace demo
