#pragma once

#include "Contacts.h"
#include "GeneratorContext.h"

#include <QDate>

// The steps that write one student, in the order in which writeStudent takes them.
namespace demo {

enum class Placement { Regular, Leaver, Newcomer, NoClass };

// What the steps share about one student.
struct StudentDraft {
    int index = 0;
    qint64 puId = 0;
    SchoolInfo* school = nullptr;
    Placement placement = Placement::Regular;
    // The class the student sits in (or left, or will join, by age and programme).
    const ClassInfo* seat = nullptr;
    const Programme* programme = nullptr; // null at a general school and for newcomers
    const Origin* origin = nullptr;
    const Surname* family = nullptr;
    Person person;
    bool adult = false;
    QDate birth;
    bool bornHere = false;
};

StudentDraft draftStudent(GeneratorContext& context, int index);

// The main address and the related persons' addresses; returns the main address's ad_id.
qint64 writeStudentAddresses(GeneratorContext& context, const StudentDraft& student);

// The pupil-career records (schue_sj), oldest first, and the training company of the last,
// current one. Returns the pj_id that the student row names: the current record's, now and
// then none (0).
qint64 writeSchoolYears(GeneratorContext& context, const StudentDraft& student);

// The time at this school (schue_sc), after an earlier school where the student came from one.
void writeSchoolTimes(GeneratorContext& context, const StudentDraft& student);

} // namespace demo
