#include "ExportLayout.h"

// Not built yet: the export driver reports the table as having no export.
const ExportLayout& layouts::betrieb() {
    static const ExportLayout layout{QStringLiteral("betrieb"), {}, {}, {}, nullptr};
    return layout;
}
