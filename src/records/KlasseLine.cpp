#include "ExportLayout.h"

// Not built yet: the export driver reports the table as having no export.
const ExportLayout& layouts::klasse() {
    static const ExportLayout layout{QStringLiteral("klasse"), {}, {}, {}, nullptr};
    return layout;
}
