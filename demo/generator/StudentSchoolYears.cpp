/*
 * Writes the school year records of one student and, for trainees with an occupation number,
 * usually the training company tied to the newest record. Languages and occupation are drawn once
 * into Subjects; the records are then collected oldest first and written in that order, so the
 * last pj_id is that of the newest one. That id links the company and, with rare exceptions, is
 * what the caller gets back.
 */
#include "SchoolLevels.h"
#include "StudentSteps.h"
#include "TextForms.h"

#include <algorithm>

namespace demo {

namespace {

const Choice CurrentFlag[] = {{"J", 955}, {"j", 12}, {nullptr, 10}, {"", 5}, {"N", 18}};
const Choice GeneralLanguage1[] = {{"E", 93}, {"F", 5}, {"Englisch", 1}, {"e", 1}};
const Choice GeneralLanguage2[] = {{"F", 45}, {"L", 35}, {"SPA", 5}, {nullptr, 10}, {"", 5}};
const Choice GeneralLanguage3[] = {{"SPA", 40}, {"I", 20}, {"RU", 15}, {"L", 15}, {"GR-A", 10}};

// The foreign languages and the occupation, the same in all of a student's records.
struct Subjects {
    QByteArray language1;
    QByteArray language2;
    QByteArray language3;
    QByteArray occupationNumber;
    QByteArray occupationField;
};

Subjects languages(Random& random, const StudentDraft& student) {
    Subjects result;
    const Programme* programme = student.programme;
    if (programme == nullptr) {
        result.language1 = choose(random, GeneralLanguage1);
        // Levels are indexes into GeneralLevels, so 0 is class 5. A newcomer counts as 0 and has
        // no second language yet.
        const int level = student.placement == Placement::Newcomer ? 0 : student.seat->level;
        // The second language begins with class 6. Whoever started with "F" gets "E", so the two
        // differ.
        if (level >= 1)
            result.language2 = result.language1 == "F"
                                   ? QByteArray("E")
                                   : QByteArray(choose(random, GeneralLanguage2));
        // From level 3 on, 15 in 100 take a third language; from level 6 on, a second chance of 25
        // in 100 follows a failed first one, about 36 in 100 together.
        if ((level >= 3 && random.percent(15)) || (level >= 6 && random.percent(25)))
            result.language3 = choose(random, GeneralLanguage3);
    } else {
        result.language1 = choose(random, programme->language1);
        result.language2 = choose(random, programme->language2);
        // The origin is matched by its address in origins(), so the order of that table matters
        // here. Only a null second language is replaced.
        if (student.origin == &origins()[2] && result.language2.isNull() && random.percent(20))
            result.language2 = "RU";
    }
    return result;
}

// A trainee's occupation, now and then unknown to the keys or missing.
void occupation(Random& random, const StudentDraft& student, Subjects& subjects) {
    const Programme* programme = student.programme;
    // Leaves number and field null, which later keeps writeSchoolYears from adding a training
    // company.
    if (programme == nullptr || programme->occupations.empty())
        return;
    const Occupation& chosen =
        occupations()[static_cast<std::size_t>(random.pick(programme->occupations))];
    // Of 1000 trainees 10 get 99999, 10 get 12345, 30 get null and 950 the chosen number. The
    // field has a roll of its own, so either can be missing without the other.
    const int roll = random.below(1000);
    subjects.occupationNumber = roll < 20   ? QByteArray(roll < 10 ? "99999" : "12345")
                                : roll < 50 ? QByteArray()
                                            : QByteArray(chosen.number);
    const int fieldRoll = random.below(100);
    subjects.occupationField = fieldRoll < 5    ? QByteArray()
                               : fieldRoll < 10 ? QByteArray("")
                                                : QByteArray(chosen.field);
}

struct Record {
    QByteArray klasse;
    // Stays 0 for past years, which carry only a class name, and for students without a class.
    qint64 klId = 0;
    QByteArray year;
    QByteArray lfd = "1";
    QByteArray flag = "N";
    bool earlyLevel = false; // before the second foreign language
    bool beforeThird = false;
};

// The records of the years before this one, in the classes that led to the seat.
std::vector<Record> earlierYears(Random& random, const StudentDraft& student) {
    std::vector<Record> records;
    if (student.placement == Placement::Newcomer)
        return records;
    const Programme* programme = student.programme;
    const ClassInfo& seat = *student.seat;
    // The same count as in writeSchoolTimes, so the records normally reach back to the entry year.
    // In the general school it is at most the level itself, which keeps the index into
    // GeneralLevels from going below 0.
    int history = programme == nullptr ? std::min(seat.level, 3) : seat.level - 1;
    if (programme == nullptr && random.percent(10))
        history = 0;
    // Counts down to put the oldest year first. General level 4 gives k = 3, 2, 1, hence levels 1,
    // 2, 3 and classes 6, 7, 8.
    for (int k = history; k >= 1; --k) {
        Record record;
        record.year = schoolYear(CurrentYear - k);
        const int level = seat.level - k;
        if (programme == nullptr) {
            record.klasse = GeneralLevels[level].prefix + parallelSuffix(seat.parallel);
            record.earlyLevel = level < 1;
            record.beforeThird = level < 3;
        } else if (programme->prefix == QByteArrayView("TG_")) {
            // These class names carry the year group: with a firstYearGroup of 11, level 2 becomes
            // TG_12. Other prefixes are followed by the level itself.
            record.klasse = "TG_" + number(programme->firstYearGroup + level - 1) +
                            parallelSuffix(seat.parallel);
        } else {
            record.klasse =
                QByteArray(programme->prefix) + number(level) + parallelSuffix(seat.parallel);
        }
        records.push_back(record);
    }
    return records;
}

// This year's record, after an earlier one of this year when the student changed class.
void thisYear(Random& random, const StudentDraft& student, std::vector<Record>& records) {
    const SchoolInfo& school = *student.school;
    Record now;
    now.year = schoolYear(CurrentYear);
    switch (student.placement) {
    case Placement::Regular:
        if (random.percent(3)) {
            const ClassInfo& before = school.classes[static_cast<std::size_t>(
                random.below(static_cast<int>(school.classes.size())))];
            // Copied before lfd becomes 2, so the former class keeps lfd 1 and flag N. It is
            // pushed first because the last record has to be the current one.
            Record changed = now;
            changed.klasse = before.name;
            changed.klId = before.klId;
            records.push_back(changed);
            now.lfd = "2";
        }
        now.klasse = student.seat->name;
        now.klId = student.seat->klId;
        now.flag = choose(random, CurrentFlag);
        break;
    case Placement::Leaver:
        now.klasse = student.seat->name;
        now.klId = student.seat->klId;
        if (random.percent(60))
            now.year = schoolYear(CurrentYear - 1);
        break;
    case Placement::Newcomer:
        now.klasse = school.newcomers.name;
        now.klId = school.newcomers.klId;
        now.flag = "J";
        break;
    // Still gets a record for this year, with klasse null and klId 0.
    case Placement::NoClass:
        now.flag = "J";
        break;
    }
    records.push_back(now);
}

// Returns the pj_id of the last record written, 0 without any.
qint64 writeRecords(GeneratorContext& context, const StudentDraft& student,
                    const std::vector<Record>& records, const Subjects& subjects) {
    qint64 pjId = 0;
    for (const Record& record : records) {
        pjId = context.nextPjId++;
        context.tables.schueSj.row()
            .integer(pjId)
            .integer(student.puId)
            .integer(student.school->scId)
            .id(record.klId)
            .text(record.klasse)
            .text(record.year)
            .text(record.lfd)
            .text(record.flag)
            .text(subjects.language1)
            .text(record.earlyLevel ? QByteArray() : subjects.language2)
            .text(record.beforeThird ? QByteArray() : subjects.language3)
            .text(subjects.occupationNumber)
            .text(subjects.occupationField);
    }
    return pjId;
}

// The training company over the whole programme, ending early now and then; a few trainees
// change company on the way.
void writeTrainingCompany(GeneratorContext& context, const StudentDraft& student, qint64 pjId) {
    Random& random = context.random;
    // The caller's test of occupationNumber ensures a programme, as occupation() fills that field
    // only when there is one.
    const Programme& programme = *student.programme;
    const int startYear = CurrentYear - (student.seat->level - 1);
    const QDate start(startYear, random.percent(80) ? 9 : 8, 1);
    // The day before the anniversary of the start: level 2 of a three-year programme begun in
    // September runs from 1 September last year to 31 August in two years' time.
    QDate end = QDate(startYear + programme.years, start.month(), 1).addDays(-1);
    if (random.percent(15))
        end = QDate(startYear + programme.years - 1, 1, 31);
    const auto company = [&] {
        return context.trainingCompanies[static_cast<std::size_t>(
            random.below(static_cast<int>(context.trainingCompanies.size())))];
    };
    InsertBatch& pjBt = context.tables.pjBt;
    if (random.percent(4)) {
        // The first company ends the day before the second begins, so there is no gap or overlap
        // at the change. Both rows hang on the same pj_id.
        const QDate change = start.addMonths(random.between(3, 18));
        pjBt.row().integer(pjId).integer(company()).date(start).date(change.addDays(-1));
        pjBt.row().integer(pjId).integer(company()).date(change).date(end);
    } else {
        pjBt.row().integer(pjId).integer(company()).date(start).date(end);
    }
}

} // namespace

qint64 writeSchoolYears(GeneratorContext& context, const StudentDraft& student) {
    Random& random = context.random;
    Subjects subjects = languages(random, student);
    occupation(random, student, subjects);
    std::vector<Record> records;
    // In 3 of 1000 cases the list stays empty, writeRecords returns 0 and no company follows.
    if (!random.perMille(3)) {
        records = earlierYears(random, student);
        thisYear(random, student, records);
    }
    const qint64 currentPjId = writeRecords(context, student, records, subjects);
    // In 7 of 1000 cases the caller gets 0 although the record exists. The company goes by
    // currentPjId and is still linked.
    const qint64 aktPjId = random.perMille(7) ? 0 : currentPjId;
    if (currentPjId != 0 && !subjects.occupationNumber.isNull() && !random.percent(4))
        writeTrainingCompany(context, student, currentPjId);
    return aktPjId;
}

} // namespace demo
