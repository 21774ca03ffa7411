#include "ExportLayout.h"

// Not built yet: the export driver reports the table as having no export.
const ExportLayout& layouts::lehrer() {
    static const ExportLayout layout{QStringLiteral("lehrer"), {}, {}, {}, nullptr};
    return layout;
}
