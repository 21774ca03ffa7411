/*
 * Fills the schule table and the matching adresse rows, first for the own schools, then for the
 * neighbouring ones. Each address is written before its school because the school row carries the
 * ad_id. The own schools also go into context.schools and the neighbours' ids into
 * context.neighbourIds; the student steps draw from both, so the schools have to be written first.
 */
#include "GeneratorAreas.h"
#include "People.h"
#include "TextForms.h"

namespace demo {

namespace {

const char* const GeneralSchoolNames[] = {"Gymnasium am Neckarufer", "Schloßgymnasium",
                                          "Gymnasium an der Weinsteige", "Gymnasium am Mühlbach"};
const char* const VocationalSchoolNames[] = {"Gewerbliche und Hauswirtschaftliche Schule",
                                             "Kaufmännische Schule",
                                             "Berufliches Schulzentrum Nord", "Technische Schule"};

QByteArray schoolNumber(Random& random) {
    // Starting at 100000 keeps the whole number at eight digits without padding.
    return "04" + number(random.between(100000, 999999));
}

// The own schools take turns, general and vocational, and share the students evenly.
void writeOwnSchools(GeneratorContext& context) {
    Random& random = context.random;
    const DemoOptions& options = context.options;
    const std::span<const Place> places = homePlaces();
    for (int k = 0; k < options.schools; ++k) {
        SchoolInfo school;
        school.scId = k + 1;
        // Even k gives a general school and odd k a vocational one, so a single school is general.
        school.vocational = k % 2 == 1;
        // k = 0, 1, 2 take places 0, 5, 10 while the list is long enough; the remainder keeps the
        // index inside it.
        school.place = &places[static_cast<std::size_t>(k * 5) % places.size()];
        // The first schools take one student each from the remainder: 11 students in 3 schools
        // make 4, 4 and 3.
        school.students =
            options.students / options.schools + (k < options.students % options.schools ? 1 : 0);
        const QByteArray name = school.vocational ? random.pick(VocationalSchoolNames)
                                                  : random.pick(GeneralSchoolNames);
        Address address;
        address.type = "SCH";
        address.name1 = name;
        address.street = streetLine(random);
        address.place = school.place;
        address.lkz = "D";
        const QByteArray schulNr = schoolNumber(random);
        address.contacts.type1 = "G";
        address.contacts.tel1 = businessPhone(random, *school.place);
        address.contacts.telefax = faxNumber(random, *school.place);
        address.contacts.email = "poststelle@" + schulNr + ".schule.example";
        address.www = "www." + asciiSlug(name) + ".schule.example";
        const qint64 adId = writeAddress(context, address);
        context.tables.schule.row()
            .integer(school.scId)
            .text(schulNr)
            .text(name)
            .text(school.place->ort)
            .text((school.vocational ? "BSZ-" : "GYM-") + number(school.scId))
            .text(school.vocational ? "BS" : "GY")
            .integer(adId);
        context.schools.push_back(std::move(school));
    }
}

// Schools the students came from; one of them has lost its address, one has no contact data.
void writeNeighbourSchools(GeneratorContext& context) {
    Random& random = context.random;
    // Grows by one for every 20000 students up to 40, so 100000 students give 11. The base of 6
    // lets k reach both special cases below, 2 and 4.
    const int neighbours = std::min(40, 6 + context.options.students / 20000);
    for (int k = 0; k < neighbours; ++k) {
        // Own schools hold the ids from 1 to options.schools and the neighbours continue from
        // there: with 4 own schools the first one gets 5.
        const qint64 scId = context.options.schools + k + 1;
        context.neighbourIds.push_back(scId);
        const SchoolKind& kind = random.pick(neighbourKinds());
        const Place& place = random.pick(homePlaces());
        const QByteArray town = place.ortsTeil != nullptr && random.percent(50)
                                    ? QByteArray(place.ortsTeil)
                                    : QByteArray(place.ort);
        const QByteArray name = fill(kind.pattern, town);
        const QByteArray schulNr = schoolNumber(random);
        qint64 adId = 0;
        // The third school keeps adId 0, which goes into its row through id().
        if (k != 2) {
            Address address;
            address.type = "SCH";
            address.name1 = name;
            address.street = streetLine(random);
            address.place = &place;
            address.lkz = random.percent(80) ? "D" : nullptr;
            // The fifth school has an address, but its phone, fax and e-mail stay null.
            if (k != 4) {
                if (random.percent(90)) {
                    address.contacts.type1 = "G";
                    address.contacts.tel1 = businessPhone(random, place);
                }
                if (random.percent(70))
                    address.contacts.telefax = faxNumber(random, place);
                if (random.percent(80))
                    address.contacts.email = "poststelle@" + schulNr + ".schule.example";
            }
            adId = writeAddress(context, address);
        }
        // One roll decides between three forms: the town in 5 of 10 cases, null in 3 and a branch
        // named after the town in 2.
        const int roll = random.below(10);
        const QByteArray second = roll < 5   ? QByteArray(place.ort)
                                  : roll < 8 ? QByteArray()
                                             : "Außenstelle " + town;
        context.tables.schule.row()
            .integer(scId)
            .text(schulNr)
            .text(name)
            .text(second)
            .null()
            .text(kind.schulart)
            .id(adId);
    }
}

} // namespace

void writeSchools(GeneratorContext& context) {
    writeOwnSchools(context);
    writeNeighbourSchools(context);
}

} // namespace demo
