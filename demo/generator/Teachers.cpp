/*
 * Writes the teachers of each school with their addresses and their times at schools.
 * writeTeachers fixes the number per school and calls writeTeacher, which draws the person, writes
 * the address first to get its id, then the teacher row, then up to two school times.
 * writeSchoolTime also adds teachers who are still there to the staff list of the school, so that
 * list fills up as a side effect. The ids come from counters in the context, and one set of taken
 * abbreviations is shared by all schools.
 */
#include "GeneratorAreas.h"
#include "People.h"
#include "TextForms.h"

#include <QSet>
#include <QString>

#include <algorithm>

namespace demo {

namespace {

// The numbers of each table down to ExitKind add up to 100, so they read as percentages. The same
// value may appear in several spellings, and null stands beside the filled entries.
const Choice TeacherStaat[] = {{"000", 85}, {"Deutschland", 6}, {nullptr, 4}, {"163", 2},
                               {"151", 1},  {"137", 1},         {"134", 1}};
const Choice TeacherReligion[] = {{"RK", 35}, {"EV", 40}, {"OA", 10},  {"", 3},
                                  {"ISL", 2}, {"ALE", 1}, {nullptr, 9}};
const Choice TeacherFamilyStatus[] = {{"VH", 50}, {"LE", 25}, {"GS", 8},    {"LP", 3},
                                      {"UN", 2},  {"VW", 2},  {nullptr, 10}};
const Choice LegalRelationship[] = {{"L", 55}, {"P", 10}, {"W", 6},    {"A", 20},
                                    {"AZ", 3}, {"", 1},   {nullptr, 5}};
const Choice EntryKind[] = {{"NE", 50}, {"VS", 30}, {"AB", 8}, {"WE", 4}, {nullptr, 8}};
const Choice ExitKind[] = {{"RU", 50}, {"VS", 30}, {"EZ", 20}};

// The first letters of the surname, longer or numbered when taken; now and then none or an
// empty one.
QByteArray abbreviation(Random& random, const Person& teacher, QSet<QString>& taken) {
    // Roll 3 gives an empty abbreviation and rolls 0 to 2 give none; the test for 3 must come
    // first, or the second test would swallow it. Neither result is entered in the set, so both
    // may repeat.
    const int roll = random.below(100);
    if (roll == 3)
        return "";
    if (roll < 4)
        return {};
    const QString surname = QString::fromUtf8(teacher.lastName);
    QString candidate = surname.left(3);
    // With MAI taken, "Maier" is tried as "Maie", "Maier", then "Mai6", "Mai7" and so on; a short
    // "Ott" goes straight to "Ott4". The set holds upper-case forms, so two abbreviations that
    // differ only in case count as the same. The loop ends because the number keeps rising.
    for (int extra = 4; taken.contains(candidate.toUpper()); ++extra)
        candidate = extra <= surname.size() ? surname.left(extra)
                                            : surname.left(3) + QString::number(extra);
    taken.insert(candidate.toUpper());
    return candidate.toUtf8();
}

qint64 writeTeacherAddress(GeneratorContext& context, const Person& teacher) {
    Random& random = context.random;
    Address address;
    address.type = "LE";
    address.anrede = teacher.female ? "F" : "H";
    address.name1 = teacher.lastName;
    address.name2 = teacher.firstName;
    const Place& place = randomHomePlace(random);
    address.street = streetLine(random);
    address.place = &place;
    // A place with a gemKz draws its country code from the HomeLkz choices; other places bring
    // their own.
    address.lkz =
        place.gemKz != nullptr ? QByteArray(choose(random, HomeLkz)) : QByteArray(place.lkz);
    address.contacts.tel1 = random.percent(85) ? landline(random, place) : QByteArray();
    address.contacts.tel2 = random.percent(20) ? businessPhone(random, place) : QByteArray();
    address.contacts.telefax = random.percent(60) ? mobile(random) : QByteArray();
    address.contacts.email = random.percent(75) ? mailAddress(random, teacher) : QByteArray();
    return writeAddress(context, address);
}

// An official title by the weights of the school's kind.
const OfficialTitle& officialTitle(Random& random, bool vocational) {
    // Both passes use this one function, so the sum and the walk can't disagree about which weight
    // counts.
    const auto weight = [vocational](const OfficialTitle& title) {
        return vocational ? title.weightVocational : title.weightGeneral;
    };
    int total = 0;
    for (const OfficialTitle& candidate : officialTitles())
        total += weight(candidate);
    // The pick walks down the list, losing each weight it passes. With weights 3, 5, 2 the total
    // is 10, and a pick of 6 skips the first title, becomes 3 and stops at the second. A title of
    // weight 0 is never chosen, and the total must be above 0.
    int pick = random.below(total);
    for (const OfficialTitle& candidate : officialTitles()) {
        if (pick < weight(candidate))
            return candidate;
        pick -= weight(candidate);
    }
    // Reached only if the pick was not below the total.
    return officialTitles().front();
}

// A record of the teacher's time at a school; a teacher still there joins its staff.
void writeSchoolTime(GeneratorContext& context, qint64 leId, int firstYear, SchoolInfo& at,
                     bool retired) {
    Random& random = context.random;
    const qint64 lsId = context.nextLsId++;
    // Times start on 1 August for 80 in 100 teachers and on 1 February for the others.
    const QDate entry(firstYear, random.percent(80) ? 8 : 2, 1);
    QDate exit;
    const char* exitKind = nullptr;
    // A teacher still at the school keeps a null exit date and a null exit kind; the two are set
    // together or not at all.
    if (retired) {
        exit = QDate(CurrentYear + random.between(-1, 1), 7, 31);
        exitKind = choose(random, ExitKind);
    }
    context.tables.lehrSc.row()
        .integer(lsId)
        .integer(leId)
        .integer(at.scId)
        .date(entry)
        .text(choose(random, EntryKind))
        .date(exit)
        .text(exitKind);
    // The staff entry holds both ids, so that the teacher can be named together with this record
    // of time at the school.
    if (!retired)
        at.staff.push_back({leId, lsId});
}

const Origin& teacherOrigin(Random& random) {
    // Picked by position, so the list of origins needs at least ten entries, and reordering it
    // changes who is drawn here.
    const Origin* const others[] = {&origins()[1], &origins()[2], &origins()[4], &origins()[9]};
    return random.percent(90) ? germanOrigin() : *random.pick(others);
}

// The school's first teacher always has a record there.
void writeTeacher(GeneratorContext& context, SchoolInfo& school, bool first,
                  QSet<QString>& abbreviations) {
    Random& random = context.random;
    const qint64 leId = context.nextLeId++;
    const Origin& from = teacherOrigin(random);
    const bool female = random.percent(60);
    const Person teacher = makePerson(random, from, female, false, nullptr);
    const int age = random.between(26, 64);
    const QDate birth = birthDate(random, age);
    const QByteArray shortName = abbreviation(random, teacher, abbreviations);
    const qint64 adId = writeTeacherAddress(context, teacher);

    const OfficialTitle& title = officialTitle(random, school.vocational);
    const QByteArray titleText =
        random.percent(6) ? QByteArray() : QByteArray(female ? title.female : title.male);
    QByteArray birthName;
    if ((female && random.percent(30)) || random.percent(2))
        birthName = random.pick(from.surnames).female;
    // Kept as text, because a number would lose the leading zero.
    const QByteArray personnelNumber = random.percent(95) ? "0" + digits(random, 7) : QByteArray();
    // For a teacher Maier born on 7 March 1980 this begins "070380M", followed by the drawn
    // digits.
    const QByteArray personalCode = random.percent(70)
                                        ? birth.toString(QStringLiteral("ddMMyy")).toLatin1() +
                                              initials(teacher.lastName, 1) + digits(random, 3)
                                        : QByteArray();
    const QByteArray birthplace = random.percent(90) ? QByteArray(random.pick(homePlaces()).ort)
                                                     : QByteArray(random.pick(from.birthplaces));

    context.tables.lehrer.row()
        .integer(leId)
        .integer(school.scId)
        .integer(adId)
        .text(shortName)
        .text(female ? "F" : "H")
        .text(teacher.lastName)
        .text(teacher.firstName)
        .text(teacher.nameAddition)
        .text(choose(random, female ? Female : Male))
        .date(birth)
        .text(birthName)
        .text(birthplace)
        .text(choose(random, TeacherStaat))
        .text(choose(random, TeacherReligion))
        .text(choose(random, TeacherFamilyStatus))
        .text(titleText)
        .text(choose(random, LegalRelationship))
        .text(personnelNumber)
        .text(personalCode);

    // Some teachers also teach at another school, a few have no record at all.
    const int firstYear = std::max(1985, CurrentYear - random.between(0, age - 26));
    // For the first teacher neither percentage is drawn: the record is written and is not a
    // retired one. That gives the school's staff list at least one entry.
    if (first || random.percent(95))
        writeSchoolTime(context, leId, firstYear, school, !first && random.percent(5));
    std::vector<SchoolInfo>& schools = context.schools;
    // A second school is tried for 10 in 100 teachers. The draw may hit their own school, and then
    // nothing is written, so with two schools about half of these tries come to nothing.
    if (schools.size() > 1 && random.percent(10)) {
        SchoolInfo& other =
            schools[static_cast<std::size_t>(random.below(static_cast<int>(schools.size())))];
        if (&other != &school)
            writeSchoolTime(context, leId, firstYear, other, false);
    }
}

} // namespace

void writeTeachers(GeneratorContext& context) {
    // Declared outside the loop, so that an abbreviation is unique over all schools and not just
    // within one.
    QSet<QString> abbreviations;
    for (SchoolInfo& school : context.schools) {
        // A school with 280 students gets 280 / 14 + 4 = 24 teachers; one with 70 would get 9 and
        // is raised to 10.
        const int count = std::max(10, school.students / 14 + 4);
        for (int t = 0; t < count; ++t)
            writeTeacher(context, school, t == 0, abbreviations);
    }
}

} // namespace demo
