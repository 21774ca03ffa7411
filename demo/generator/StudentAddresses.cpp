/*
 * Builds and writes the address rows of one student: the main address first, then those of
 * relatives and offices. The finished draft is only read here, and the main address is handed on
 * so that a relative can copy its street and place. The helpers draw from the context's one random
 * sequence, so a draw that is added, dropped or moved changes what later draws give for the same
 * seed.
 */
#include "People.h"
#include "StudentSteps.h"
#include "TextForms.h"

namespace demo {

namespace {

using Choices = std::span<const Choice>;

const Choice MainAnrede[] = {{nullptr, 50}, {"FA", 30}, {"", 5}, {"H", 8}, {"F", 7}};
const Choice MotherAnrede[] = {{"F", 60},    {"HF", 12}, {"ZF", 12}, {"FA", 4},
                               {nullptr, 8}, {"", 4},    {"M", 2}};
const Choice FatherAnrede[] = {{"H", 65},  {"ZH", 15}, {"HF", 3},
                               {"Hr.", 3}, {"FA", 4},  {nullptr, 10}};
const Choice OtherAnrede[] = {{"FA", 30}, {"ZF", 20}, {"ZH", 20}, {"DR", 5}, {nullptr, 25}};

enum class Role { Mother, Father, Other };

// Adults list fewer related persons than minors.
int relatedPersonCount(Random& random, bool adult) {
    // One roll is held against rising limits. An adult gets 0, 1, 2 or 3 persons in 45, 35, 17 and
    // 3 percent of the cases, a minor in 6, 28, 55 and 11.
    const int roll = random.below(100);
    if (adult)
        return roll < 45 ? 0 : roll < 80 ? 1 : roll < 97 ? 2 : 3;
    return roll < 6 ? 0 : roll < 34 ? 1 : roll < 89 ? 2 : 3;
}

// Only a place with a gemKz gets a varied code, which may be null or empty; any other place keeps
// its own lkz and costs no draw.
QByteArray homeLkz(Random& random, const Place& place) {
    return place.gemKz != nullptr ? QByteArray(choose(random, HomeLkz)) : QByteArray(place.lkz);
}

Address mainAddress(Random& random, const StudentDraft& student) {
    Address home;
    home.puId = student.puId;
    home.type = "HA";
    home.anrede = choose(random, MainAnrede);
    home.name1 = student.person.lastName;
    home.name2 = student.person.firstName;
    home.name3 = student.person.nameAddition;
    home.place = &randomHomePlace(random);
    home.street = streetLine(random);
    home.lkz = homeLkz(random, *home.place);
    home.staat = random.percent(10) ? QByteArray(choose(random, student.origin->addressStaat))
                                    : QByteArray();
    home.contacts =
        personalContacts(random, student.person, *home.place, 8, student.adult ? 40 : 15);
    return home;
}

// An office acting as guardian.
Address youthOffice(Random& random, qint64 puId) {
    Address address;
    address.puId = puId;
    // Name, phone number and e-mail address are all made from this one place, so that they agree.
    const Place& office = random.pick(homePlaces());
    address.type = "B";
    address.anrede = choose(random, OtherAnrede);
    address.name1 = "Jugendamt " + QByteArray(office.ort);
    address.street = streetLine(random);
    address.place = &office;
    address.lkz = "D";
    address.contacts.type1 = "TELD";
    address.contacts.tel1 = businessPhone(random, office);
    address.contacts.email =
        random.percent(50) ? "jugendamt@" + asciiSlug(office.ort) + ".example" : QByteArray();
    return address;
}

// Mother, father or another person, of the student's origin; most of them live with the
// student.
Address relative(Random& random, Role role, const StudentDraft& student, const Address& home) {
    Address address;
    address.puId = student.puId;
    const bool female = role == Role::Mother || (role == Role::Other && random.percent(60));
    const bool sameName = role != Role::Other ? random.percent(85) : random.percent(40);
    // Without a family passed in, makePerson picks the surname itself.
    Person person =
        makePerson(random, *student.origin, female, false, sameName ? student.family : nullptr);
    // The double name is rolled for only when the surnames differ, so about 1.5 percent of parents
    // and 6 percent of other persons get one.
    if (!sameName && random.percent(10))
        person.lastName = person.lastName + '-' + student.person.lastName;
    address.type = role == Role::Mother   ? "M"
                   : role == Role::Father ? "V"
                                          : (random.percent(50) ? "E" : "B");
    // The three arrays differ in length and so in type; as spans they can share one conditional
    // expression.
    address.anrede = choose(random, role == Role::Mother   ? Choices(MotherAnrede)
                                    : role == Role::Father ? Choices(FatherAnrede)
                                                           : Choices(OtherAnrede));
    address.name1 = person.lastName;
    address.name2 = person.firstName;
    address.name3 = person.nameAddition;
    const Place* place = home.place;
    if (random.percent(75)) {
        address.street = home.street;
    } else {
        place = &randomHomePlace(random);
        address.street = streetLine(random);
    }
    address.place = place;
    // Drawn again even for a shared home, so the same place can carry "D" in one row and null in
    // another.
    address.lkz = homeLkz(random, *place);
    address.staat = choose(random, student.origin->addressStaat);
    address.contacts = personalContacts(random, person, *place, 12, 45);
    return address;
}

void writeRelatedPersons(GeneratorContext& context, const StudentDraft& student,
                         const Address& home) {
    Random& random = context.random;
    // The dense shape adds two to four persons (grandparents, guardians, offices) to each.
    const int count = relatedPersonCount(random, student.adult) +
                      (context.options.dense ? random.between(2, 4) : 0);
    const bool motherFirst = random.percent(55);
    for (int i = 0; i < count; ++i) {
        Role role = Role::Other;
        // The first two persons are one mother and one father, never two of a kind. With
        // motherFirst false, i = 0 gives the father and i = 1 the mother; from i = 2 on the role
        // stays Other.
        if (i < 2)
            role = (i == 0) == motherFirst ? Role::Mother : Role::Father;
        // A person listed alone is someone other than a parent in a fifth of the cases. The dense
        // shape has at least two persons and so never draws here.
        if (count == 1 && random.percent(20))
            role = Role::Other;
        if (role == Role::Other && random.percent(25))
            writeAddress(context, youthOffice(random, student.puId));
        else
            writeAddress(context, relative(random, role, student, home));
    }
}

} // namespace

qint64 writeStudentAddresses(GeneratorContext& context, const StudentDraft& student) {
    const Address home = mainAddress(context.random, student);
    const qint64 homeId = writeAddress(context, home);
    writeRelatedPersons(context, student, home);
    return homeId;
}

} // namespace demo
