#include "ExportLayout.h"

// Not built yet: the export driver reports the table as having no export.
const ExportLayout& layouts::artikel() {
    static const ExportLayout layout{QStringLiteral("artikel"), {}, {}, {}, nullptr};
    return layout;
}
