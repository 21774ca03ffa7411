/*
 * Writes the rows of one generated student. writeStudent first draws a StudentDraft, which fixes
 * school, placement, class, origin, person and age, and then hands it unchanged to the writing
 * steps. The addresses and the school years come before the student row because that row carries
 * their ids, homeId and aktPjId. The steps here draw from the one context.random, so adding,
 * dropping or moving a draw changes the values drawn after it.
 */
#include "GeneratorAreas.h"
#include "People.h"
#include "StudentSteps.h"

namespace demo {

namespace {

using Choices = std::span<const Choice>;

// The numbers in each of these tables add up to 100, so they read as percentages. nullptr and ""
// are separate entries, since no text and an empty text are different values.
const Choice MinorFamilyStatus[] = {{nullptr, 85}, {"LE", 15}};
const Choice AdultFamilyStatus[] = {{"LE", 70}, {"VH", 8}, {nullptr, 17}, {"LP", 1},
                                    {"UN", 1},  {"GS", 1}, {"VW", 1},     {"LE ", 1}};
const Choice MinorGuardian[] = {{"E", 55}, {"M", 15}, {"V", 5},      {"VO", 2}, {"PF", 1}, {"H", 1},
                                {"B", 1},  {"VW", 1}, {nullptr, 15}, {"", 2},   {"S", 2}};
const Choice AdultGuardian[] = {{nullptr, 60}, {"S", 25}, {"E", 10}, {"", 5}};
const Choice OtherInfo[] = {{"FOERDER", 50}, {"ATTEST", 25}, {"FAHRSCHUELER", 25}};

// One roll is compared with rising limits: of 1000 values 20 give Leaver, 10 Newcomer, 15 NoClass
// and the remaining 955 Regular. A roll of 29 is still a Newcomer, 30 is NoClass.
Placement placement(Random& random) {
    const int roll = random.below(1000);
    return roll < 20   ? Placement::Leaver
           : roll < 30 ? Placement::Newcomer
           : roll < 45 ? Placement::NoClass
                       : Placement::Regular;
}

// Further information: other groups come first now and then, the 'STAAT' entry after.
void writeFurtherInformation(GeneratorContext& context, const StudentDraft& student) {
    Random& random = context.random;
    InsertBatch& info = context.tables.schuelerInfo;
    if (random.percent(8)) {
        const QByteArray group = choose(random, OtherInfo);
        const QByteArray value = group == "FOERDER" ? QByteArray(random.percent(50) ? "LRS" : "DAZ")
                                 : group == "ATTEST" ? QByteArray("SPORT")
                                                     : QByteArray("VVS");
        info.row().integer(student.puId).text(group).text(value).null();
    }
    const Origin& from = *student.origin;
    // The origin's own percentage decides whether there is an entry at all; of those written, 30
    // in 1000 have a null value.
    if (random.percent(from.secondStaatPercent))
        info.row()
            .integer(student.puId)
            .text("STAAT")
            .text(random.perMille(30) ? QByteArray() : QByteArray(choose(random, from.secondStaat)))
            .text(random.percent(20) ? QByteArray("zweite Staatsangehörigkeit") : QByteArray());
}

struct CurrentClass {
    qint64 klId = 0;
    QByteArray name;
};

// Leavers and newcomers get the school's class for them, whatever seat the draft holds; only a
// regular student gets the drafted seat.
CurrentClass currentClass(Random& random, const StudentDraft& student) {
    const SchoolInfo& school = *student.school;
    switch (student.placement) {
    case Placement::Regular:
        return {student.seat->klId, student.seat->name};
    case Placement::Leaver:
        return {school.leavers.klId, school.leavers.name};
    case Placement::Newcomer:
        return {school.newcomers.klId, school.newcomers.name};
    case Placement::NoClass:
        break;
    }
    // Without a class the id is 0, and the name is empty in 30 of 100 cases and null in the
    // others, so both forms occur in the data.
    return {0, random.percent(30) ? QByteArray("") : QByteArray()};
}

void writeStudentRow(GeneratorContext& context, const StudentDraft& student, qint64 homeId,
                     qint64 aktPjId) {
    Random& random = context.random;
    const Origin& from = *student.origin;
    const bool female = student.person.female;
    const CurrentClass now = currentClass(random, student);
    QByteArray birthCountry, birthplace;
    if (student.bornHere) {
        birthCountry = choose(random, birthCountryHere());
        birthplace = random.percent(95) ? QByteArray(random.pick(homePlaces()).ort) : QByteArray();
    } else {
        birthCountry = choose(random, from.birthCountry);
        birthplace = random.pick(from.birthplaces);
    }
    // Stays null for most students: 5 in 100 adult women get one, and whoever misses that draw
    // still has a chance of 3 in 1000.
    QByteArray birthName;
    if ((student.adult && female && random.percent(5)) || random.perMille(3))
        birthName = random.pick(from.surnames).female;
    const char* gender = random.perMille(2) ? "D" : choose(random, female ? Female : Male);
    // The calls name no columns, so their order alone says which value goes where. The chain is
    // evaluated from left to right, which also makes the draws inside it follow the column order.
    context.tables.schueler.row()
        .integer(student.puId)
        .id(random.perMille(3) ? 0 : student.school->scId)
        .id(now.klId)
        .id(aktPjId)
        .text(now.name)
        .integer(homeId)
        .text(random.percent(2) ? nullptr : (female ? "F" : "H"))
        .text(student.person.lastName)
        .text(student.person.firstName)
        .text(student.person.nameAddition)
        .text(gender)
        .date(student.birth)
        .text(birthName)
        .text(birthplace)
        .text(birthCountry)
        .text(choose(random, from.staat))
        .text(choose(random, from.motherTongue))
        .text(choose(random, from.religion))
        .text(
            choose(random, student.adult ? Choices(AdultFamilyStatus) : Choices(MinorFamilyStatus)))
        .text(choose(random, student.adult ? Choices(AdultGuardian) : Choices(MinorGuardian)));
}

} // namespace

// Settles everything the later steps must agree on, so that they don't draw it again for
// themselves. The draft points into context.schools, which therefore must not grow or move while
// the draft is in use.
StudentDraft draftStudent(GeneratorContext& context, int index) {
    Random& random = context.random;
    StudentDraft student;
    student.index = index;
    student.puId = PuIdBase + 1 + index;
    // Students go round the schools in turn: with 2 schools, index 5 lands in school 1. There must
    // be at least one school.
    student.school = &context.schools[static_cast<std::size_t>(index) % context.schools.size()];
    const SchoolInfo& school = *student.school;
    student.placement = placement(random);
    // A seat is drawn for every placement, so it is set even for a student who is in no class now.
    student.seat = &school.classes[static_cast<std::size_t>(
        random.below(static_cast<int>(school.classes.size())))];
    student.programme =
        student.placement == Placement::Newcomer ? nullptr : student.seat->programme;

    student.origin = &randomOrigin(random);
    const bool female = random.percent(50);
    student.family = &random.pick(student.origin->surnames);
    student.person = makePerson(random, *student.origin, female, true, student.family);
    int age = student.placement == Placement::Newcomer ? school.newcomers.age : student.seat->age;
    if (random.percent(15))
        ++age;
    // Programmes with occupations take in older students, by a further draw between 0 and 3 years.
    if (student.programme != nullptr && !student.programme->occupations.empty())
        age += random.between(0, 3);
    // Taken from the age and not from the birth date, so it also holds for the 2 in 1000 whose
    // date is left null in the next step.
    student.adult = age >= 18;
    student.birth = random.perMille(2) ? QDate() : birthDate(random, age);
    student.bornHere = random.percent(student.origin->bornHerePercent);
    return student;
}

void writeStudent(GeneratorContext& context, int index) {
    const StudentDraft student = draftStudent(context, index);
    const qint64 homeId = writeStudentAddresses(context, student);
    const qint64 aktPjId = writeSchoolYears(context, student);
    writeSchoolTimes(context, student);
    writeFurtherInformation(context, student);
    writeStudentRow(context, student, homeId, aktPjId);
}

} // namespace demo
