#include "ExportLayout.h"

// Not built yet: the export driver reports the table as having no export.
const ExportLayout& layouts::laufbahn() {
    static const ExportLayout layout{QStringLiteral("Laufbahn"), {}, {}, {}, nullptr};
    return layout;
}
