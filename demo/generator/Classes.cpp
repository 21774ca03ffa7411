/*
 * Turns every school in the context into klasse, kl_ls and unterricht rows. A school first gets
 * its regular classes, which are written and also kept in school.classes; then its special
 * classes, of which leavers and newcomers stay in fields of their own; and at last teachers and
 * lessons, handed out by walking over school.classes. That order matters, as the last step sees
 * what the first one stored. The staff must be in the context beforehand. Ids and random draws
 * come from the shared context, so moving one shifts what follows.
 */
#include "GeneratorAreas.h"
#include "SchoolLevels.h"
#include "TextForms.h"

#include <algorithm>

namespace demo {

namespace {

const char* const LessonSubjects[] = {"D",   "M",   "E",   "F",   "PH",  "CH",  "BIO", "G",
                                      "EK",  "GK",  "WI",  "INF", "SPO", "MU",  "BK",  "REV",
                                      "RRK", "ETH", "BWL", "TM",  "ELT", "KFZ", "L",   "SPA"};

// The year is passed apart from the class data because one ClassInfo can be filed twice, under
// this school year and the last.
void addClass(GeneratorContext& context, const SchoolInfo& school, const ClassInfo& info,
              const QByteArray& description, const QByteArray& year) {
    context.tables.klasse.row()
        .integer(info.klId)
        .integer(school.scId)
        .text(info.name)
        .text(description)
        .text(info.jahrgang)
        .text(year);
}

// The i-th class of a general school: the levels in turn, parallel classes lettered.
ClassInfo generalClass(int i, std::vector<int>& parallels) {
    ClassInfo info;
    info.level = i % GeneralLevelCount;
    // Counts up per level, so parallel numbers start at 0 and have no gaps. With, say, 7 levels,
    // class 9 falls to level 2 and is its parallel 1, after class 2.
    info.parallel = parallels[static_cast<std::size_t>(info.level)]++;
    const Level& level = GeneralLevels[info.level];
    info.name = level.prefix + parallelSuffix(info.parallel);
    info.jahrgang = level.jahrgang;
    info.age = level.age;
    return info;
}

// The first classes cover every programme, the rest follow the weights.
std::size_t programmeIndex(Random& random, int i) {
    std::size_t index = static_cast<std::size_t>(i);
    if (index < programmes().size())
        return index;
    int total = 0;
    for (const Programme& programme : programmes())
        total += programme.weight;
    int roll = random.below(total);
    index = 0;
    // Walks off the weights until the roll falls inside one. With weights 3, 5 and 2 a roll of 6
    // loses 3, and the remaining 3 is below 5, so index 1 wins. The roll starts below the total,
    // so the walk ends inside the list.
    while (roll >= programmes()[index].weight)
        roll -= programmes()[index++].weight;
    return index;
}

// The i-th class of a vocational school, in a year of its programme.
ClassInfo vocationalClass(Random& random, int i,
                          std::vector<std::vector<int>>& programmeParallels) {
    ClassInfo info;
    const std::size_t index = programmeIndex(random, i);
    const Programme& programme = programmes()[index];
    info.programme = &programme;
    info.level = random.between(1, programme.years);
    std::vector<int>& counts = programmeParallels[index];
    if (counts.size() < static_cast<std::size_t>(programme.years))
        counts.resize(static_cast<std::size_t>(programme.years), 0);
    info.parallel = counts[static_cast<std::size_t>(info.level - 1)]++;
    const QByteArray suffix = parallelSuffix(info.parallel);
    if (programme.firstYearGroup == 0) {
        info.name = programme.prefix + suffix;
        // Such classes have no year group: the value alternates between null and empty by parallel
        // number, so both forms can occur in the data.
        info.jahrgang = info.parallel % 2 == 0 ? QByteArray() : QByteArray("");
        info.age = 16;
    } else {
        // For a programme that starts at year group 11, level 2 gives 12. The prefix TG_ puts that
        // 12 into the name, other prefixes the 2.
        const int yearGroup = programme.firstYearGroup + info.level - 1;
        info.name = QByteArray(programme.prefix) +
                    number(programme.prefix == QByteArrayView("TG_") ? yearGroup : info.level) +
                    suffix;
        info.jahrgang = number(yearGroup);
        info.age = programme.occupations.empty() ? yearGroup + 5 : 16 + info.level;
    }
    return info;
}

// Regular classes: about 24 students each, every level or programme at least once. Some
// classes of last year are still on file, under the same name; the year group of the oldest
// general level changed its scheme since.
void writeRegularClasses(GeneratorContext& context, SchoolInfo& school) {
    Random& random = context.random;
    const QByteArray current = schoolYear(CurrentYear);
    const QByteArray previous = schoolYear(CurrentYear - 1);
    // Adding 23 rounds the division up: 300 students make 13 classes, while a vocational school
    // with 100 keeps the minimum of 12.
    const int wanted =
        std::max(school.vocational ? 12 : GeneralLevelCount, (school.students + 23) / 24);
    std::vector<int> parallels(32, 0);
    std::vector<std::vector<int>> programmeParallels(programmes().size());
    for (int i = 0; i < wanted; ++i) {
        const qint64 klId = context.nextKlId++;
        ClassInfo info = school.vocational ? vocationalClass(random, i, programmeParallels)
                                           : generalClass(i, parallels);
        info.klId = klId;
        const QByteArray description = school.vocational ? QByteArray(info.programme->name) + ", " +
                                                               number(info.level) + ". Jahr"
                                                         : "Klasse " + info.name;
        addClass(context, school, info, description, current);
        const bool oldestGeneral = !school.vocational && info.level == 6;
        // The draw stands first so that it is made for every class; the other way round, the
        // oldest level would skip it and shift the random sequence.
        if (random.percent(10) || oldestGeneral) {
            // The row for last year gets an id of its own and is not added to school.classes, so
            // it receives no teachers or lessons.
            ClassInfo old = info;
            old.klId = context.nextKlId++;
            if (oldestGeneral)
                old.jahrgang = "11";
            addClass(context, school, old, description, previous);
        }
        school.classes.push_back(info);
    }
}

// The classes that hold no lessons: leavers, registrations for next year and a club.
void writeSpecialClasses(GeneratorContext& context, SchoolInfo& school) {
    const QByteArray current = schoolYear(CurrentYear);
    // Leavers keep a null jahrgang and newcomers get an empty one. Neither joins school.classes,
    // which is what keeps them without lessons.
    school.leavers.klId = context.nextKlId++;
    school.leavers.name = "_Abgänger";
    addClass(context, school, school.leavers, "Abgänger " + current, current);
    school.newcomers.klId = context.nextKlId++;
    school.newcomers.name = "_Neuanmeldungen";
    school.newcomers.jahrgang = "";
    school.newcomers.age = school.vocational ? 16 : 10;
    addClass(context, school, school.newcomers, "Neuanmeldungen " + schoolYear(CurrentYear + 1),
             current);
    if (!school.vocational) {
        ClassInfo club;
        club.klId = context.nextKlId++;
        club.name = "AG_Theater";
        addClass(context, school, club, "Arbeitsgemeinschaft Theater", current);
    }
}

void writeLesson(GeneratorContext& context, const ClassInfo& info, const StaffMember& member,
                 int fewestHours) {
    context.tables.unterricht.row()
        .integer(context.nextUnId++)
        .integer(member.lsId)
        .integer(member.leId)
        .integer(info.klId)
        .text(context.random.pick(LessonSubjects))
        .text(number(context.random.between(fewestHours, 5)));
}

// Class teachers (type 0) and deputies (type 1) from the school's staff in a shuffled order,
// each with a lesson in the class, and three more lessons by anyone of the staff.
void writeClassTeachersAndLessons(GeneratorContext& context, const SchoolInfo& school) {
    Random& random = context.random;
    std::vector<StaffMember> staff = school.staff;
    // Shuffles a copy from the back, swapping each place with one at or before it, so school.staff
    // keeps its order.
    for (std::size_t i = staff.size(); i > 1; --i)
        std::swap(staff[i - 1], staff[static_cast<std::size_t>(random.below(static_cast<int>(i)))]);
    // Leaves before the modulo by size, which would divide by zero without staff.
    if (staff.empty())
        return;
    const std::size_t size = staff.size();
    for (std::size_t i = 0; i < school.classes.size(); ++i) {
        const ClassInfo& info = school.classes[i];
        const auto link = [&](const StaffMember& member, int type) {
            context.tables.klLs.row().integer(info.klId).integer(member.lsId).integer(type);
            writeLesson(context, info, member, 2);
        };
        if (random.percent(96))
            link(staff[i % size], 0);
        if (random.percent(2))
            link(staff[(i + 1) % size], 0);
        // Half the staff further on is a different entry from the class teacher once there are two
        // or more. Of 10 people, class 3 has number 3 as teacher and number 8 as deputy.
        if (random.percent(65) && size > 1)
            link(staff[(i + size / 2) % size], 1);
        for (int lesson = 0; lesson < 3; ++lesson)
            writeLesson(context, info,
                        staff[static_cast<std::size_t>(random.below(static_cast<int>(size)))], 1);
    }
}

} // namespace

void writeClasses(GeneratorContext& context) {
    for (SchoolInfo& school : context.schools) {
        writeRegularClasses(context, school);
        writeSpecialClasses(context, school);
        writeClassTeachersAndLessons(context, school);
    }
}

} // namespace demo
