#include "StudentSteps.h"

#include <algorithm>

namespace demo {

namespace {

const Choice Resettler[] = {{"AB", 15}, {"as", 3}, {"", 40}, {nullptr, 942}};
const Choice LeavingQualification[] = {{"HS", 25},  {"RS", 30}, {"FHR", 15},
                                       {"AHR", 15}, {"OA", 5},  {nullptr, 10}};
const Choice EarlierQualification[] = {
    {"RS", 40}, {"HS", 30}, {"FHR", 5}, {"OA", 5}, {nullptr, 20}};

// s_aussiedler: mostly by origin, repeated in every record of the student.
const char* resettler(Random& random, const Origin& from) {
    // The second chance, for origins with under 30 percent born here, comes only after the first
    // has failed; the table decides the rest and is mostly null.
    return random.percent(from.resettlerPercent)             ? "AS"
           : from.bornHerePercent < 30 && random.percent(20) ? "AB"
                                                             : choose(random, Resettler);
}

// Trainees and now and then a general school's student came from another school: mostly a
// neighbouring one, sometimes another own school.
void writeEarlierSchool(GeneratorContext& context, const StudentDraft& student, int entryYear,
                        const char* resettlerCode) {
    Random& random = context.random;
    const std::vector<SchoolInfo>& schools = context.schools;
    // With a single own school a neighbour is taken in any case, since the remainder could only
    // lead to that one school. Otherwise index + 1 wraps round the list: index 7 with 4 schools
    // gives slot 0.
    const qint64 earlier =
        random.percent(80) || schools.size() == 1
            ? context.neighbourIds[static_cast<std::size_t>(
                  random.below(static_cast<int>(context.neighbourIds.size())))]
            : schools[static_cast<std::size_t>(student.index + 1) % schools.size()].scId;
    context.tables.schueSc.row()
        .integer(student.puId)
        .integer(earlier)
        .date(schoolStart(entryYear - random.between(3, 6)))
        .date(QDate(entryYear, 7, 20 + random.below(10)))
        .text(choose(random, EarlierQualification))
        .text(resettlerCode);
}

} // namespace

void writeSchoolTimes(GeneratorContext& context, const StudentDraft& student) {
    Random& random = context.random;
    const char* resettlerCode = resettler(random, *student.origin);
    if (random.percent(1))
        return;
    const Programme* programme = student.programme;
    const bool newcomer = student.placement == Placement::Newcomer;
    int entryYear = CurrentYear;
    if (!newcomer)
        entryYear -=
            programme == nullptr ? std::min(student.seat->level, 3) : student.seat->level - 1;
    const QDate entry = newcomer ? schoolStart(CurrentYear + 1) : schoolStart(entryYear);
    if (random.percent(programme != nullptr ? 55 : 4))
        writeEarlierSchool(context, student, entryYear, resettlerCode);
    // The dense shape: a longer history of schools, one to three records more.
    if (context.options.dense) {
        for (int i = random.between(1, 3); i > 0; --i)
            writeEarlierSchool(context, student, entryYear - i, resettlerCode);
    }

    // Leavers left this summer or early this school year, a few others leave next summer.
    QDate exit;
    const char* qualification = nullptr;
    if (student.placement == Placement::Leaver) {
        exit = random.percent(70) ? QDate(CurrentYear, 7, 24)
                                  : QDate(CurrentYear, 9, 15).addDays(random.below(15));
        qualification = choose(random, LeavingQualification);
    } else if (random.percent(1)) {
        exit = QDate(CurrentYear + 1, 7, 30);
    }
    context.tables.schueSc.row()
        .integer(student.puId)
        .integer(student.school->scId)
        .date(entry)
        .date(exit)
        .text(qualification)
        .text(resettlerCode);
}

} // namespace demo
