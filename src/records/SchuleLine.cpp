#include "ExportLayout.h"

namespace {

// Ten separators: eleven empty fields.
const QString SchuleSubstitute = QString(10, u'~');

QString buildSchule(OVD& ovd, db::QueryDataSet&, const db::Row& row, int) {
    return ovd.GetSchuleLine(row);
}

} // namespace

QString OVD::GetSchuleLine(const db::Row& row) {
    return guarded(SchuleSubstitute, [&] {
        LineBuilder line;
        for (const char16_t* column :
             {u"schul_nr", u"amtl_bez_1", u"amtl_bez_2", u"strasse", u"lkz", u"plz", u"ort",
              u"s_gem_kz", u"tel_1", u"telefax", u"email"})
            line.add(row.field(column));
        return line.take();
    });
}

const ExportLayout& layouts::schule() {
    static const ExportLayout layout{
        QStringLiteral("schule"),
        {QStringLiteral(
            "Kuerzel~Name1~Name2~Strasse~Land~PLZ~Ort~Gemeinde~Telefon~Telefax~Internet~")},
        QStringLiteral(
            "select * from schule,adresse where schule.id_hauptadresse = adresse.ad_id "),
        QString(),
        &buildSchule,
    };
    return layout;
}
