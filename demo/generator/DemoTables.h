#pragma once

#include "SqlScript.h"

namespace demo {

// The rows of every source table, collected per table and written in batches.
struct DemoTables {
    DemoTables(ScriptOutput& output, Dialect dialect);

    // Writes the rows that are still collected.
    void flush();

    InsertBatch schluessel;
    InsertBatch schule;
    InsertBatch adresse;
    InsertBatch betrieb;
    InsertBatch lehrer;
    InsertBatch lehrSc;
    InsertBatch klasse;
    InsertBatch klLs;
    InsertBatch unterricht;
    InsertBatch schueler;
    InsertBatch schueSj;
    InsertBatch schueSc;
    InsertBatch schuelerInfo;
    InsertBatch pjBt;
    InsertBatch artikel;
    InsertBatch artikelInfo;
};

} // namespace demo
