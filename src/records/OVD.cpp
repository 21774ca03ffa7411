/*
 * Releases a line only with the right field count, and sets how long lookup rows may be reused.
 */
#include "OVD.h"

#include <stdexcept>

QString OVD::finished(const ExportLayout& layout, LineBuilder& line) {
    // Runs inside guarded(), so a class line with 22 fields instead of 23 becomes the substitute
    // line.
    if (line.fieldCount() != layout.recordFields)
        throw std::logic_error(QStringLiteral("Zeile mit %1 statt %2 Feldern gebaut")
                                   .arg(line.fieldCount())
                                   .arg(layout.recordFields)
                                   .toStdString());
    return line.take();
}

void OVD::runLookup(db::QueryDataSet& work, const db::KeyedLookup& lookup, const QString& key) {
    work.lookup(lookup, key, db::Reuse::ForRow);
}

void OVD::runKeyLookup(db::QueryDataSet& work, const db::KeyedLookup& lookup, const QString& key) {
    work.lookup(lookup, key, db::Reuse::ForExport);
}
