#pragma once

#include <QString>

namespace db {

// The table a statement reads, as the user knows it: the first table named after a "from"
// ("schueler" for a join of schueler and adresse, the inner table of a count over a derived
// table); empty when the text names none.
QString tableReadBy(const QString& sql);

} // namespace db
