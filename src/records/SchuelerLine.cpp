#include "ExportLayout.h"

// Not built yet: the export driver reports the table as having no export.
const ExportLayout& layouts::schueler() {
    static const ExportLayout layout{QStringLiteral("schueler"), {}, {}, {}, nullptr};
    return layout;
}
