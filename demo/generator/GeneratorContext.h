#pragma once

#include "DemoGenerator.h"
#include "DemoTables.h"
#include "IdsAndDates.h"
#include "Pools.h"
#include "Random.h"

#include <vector>

namespace demo {

struct ClassInfo {
    qint64 klId = 0;
    QByteArray name;
    QByteArray jahrgang; // null: NULL
    int age = 0;         // usual age of its students on the reference day
    int level = 0;       // general school: index of the level; vocational: year in the programme
    int parallel = 0;
    const Programme* programme = nullptr;
};

struct StaffMember {
    qint64 leId;
    qint64 lsId;
};

struct SchoolInfo {
    qint64 scId = 0;
    bool vocational = false;
    const Place* place = nullptr;
    int students = 0;
    std::vector<ClassInfo> classes;
    ClassInfo leavers;
    ClassInfo newcomers;
    std::vector<StaffMember> staff;
};

// What the areas of the generator share: the one random sequence (the order of its draws
// decides every byte of the script), the tables, the next ids, and what an area made for the
// areas after it.
struct GeneratorContext {
    GeneratorContext(const DemoOptions& demoOptions, ScriptOutput& output);

    DemoOptions options;
    Random random;
    DemoTables tables;

    qint64 nextAdId = AdIdBase + 1;
    qint64 nextPjId = PjIdBase + 1;
    qint64 nextKlId = KlIdBase + 1;
    qint64 nextLeId = LeIdBase + 1;
    qint64 nextLsId = LsIdBase + 1;
    qint64 nextUnId = UnIdBase + 1;

    std::vector<SchoolInfo> schools;
    std::vector<qint64> neighbourIds;
    std::vector<qint64> trainingCompanies;
    std::vector<qint64> publishers;
    int mediaCount = 0;
    int authorCount = 0;
};

} // namespace demo
