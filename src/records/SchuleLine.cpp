/*
 * Exports a school as a line of eleven fields taken straight from the joined row of schule and
 * adresse, with no further lookup; the layout supplies header, query and row order.
 */
#include "OVD.h"

namespace {

QString buildSchule(OVD& ovd, db::QueryDataSet&, const db::Row& row, int) {
    return ovd.GetSchuleLine(row);
}

} // namespace

QString OVD::GetSchuleLine(const db::Row& row) {
    return guarded(layouts::schule(), [&](LineBuilder& line) {
        // The columns stand in header order, from schul_nr under Kuerzel to email under Internet;
        // a column added here also needs a header name and a higher recordFields.
        for (const char16_t* column :
             {u"schul_nr", u"amtl_bez_1", u"amtl_bez_2", u"strasse", u"lkz", u"plz", u"ort",
              u"s_gem_kz", u"tel_1", u"telefax", u"email"})
            line.add(row.field(column));
    });
}

const ExportLayout& layouts::schule() {
    static const ExportLayout layout{
        .headerChunks = {QStringLiteral(
            "Kuerzel~Name1~Name2~Strasse~Land~PLZ~Ort~Gemeinde~Telefon~Telefax~Internet~")},
        .sourceQuery = QStringLiteral(
            "select * from schule,adresse where schule.id_hauptadresse = adresse.ad_id "),
        .schoolQuery = QString(),
        .rowOrder = QStringLiteral("schule.sc_id"),
        .recordFields = 11,
        // Ten separators: eleven empty fields.
        .substituteLine = QString(10, u'~'),
        .build = &buildSchule,
    };
    return layout;
}
