#include "OVD.h"

namespace {

// The student's career: the first schue_sc row by its dates.
const db::KeyedLookup Laufbahn(QStringLiteral("select * from schue_sc where pu_id = ? "
                                              "order by dat_eintritt, dat_austritt, sc_id"),
                               QStringLiteral("pu_id"), db::QueryParam::Kind::Text);

QString buildLaufbahn(OVD& ovd, db::QueryDataSet& work, const db::Row& row, int rowNumber) {
    return ovd.GetLaufbahnLine(work, row, rowNumber);
}

} // namespace

// rowNumber is the driver's running number of the row; a row that gets the substitute line
// uses its number up.
QString OVD::GetLaufbahnLine(db::QueryDataSet& work, const db::Row& row, int rowNumber) {
    return guarded(layouts::laufbahn(), [&](LineBuilder& line) {
        const QString puId = row.field(u"pu_id");
        if (puId.isEmpty()) {
            // Eight empty fields, the same as the substitute line.
            line.addEmpty(layouts::laufbahn().recordFields);
            return;
        }
        QString klasse = row.field(u"akt_klasse");
        if (klasse.isEmpty())
            klasse = QStringLiteral("unbekannt");
        line.add(QString::number(rowNumber)); // LAUFBAHNID
        line.add(GetKlassenlehrerKZ(work, row.field(u"akt_kl_id"), QStringLiteral("0")));
        line.add(puId);
        line.add(klasse);
        // The student's career: the first schue_sc row, empty fields without one.
        runLookup(work, Laufbahn, puId);
        line.add(FormatDate(CopyText(work.field(u"dat_eintritt"))));
        line.add(FormatDate(CopyText(work.field(u"dat_austritt"))));
        line.add(work.field(u"s_schulabschluss"));
        // Closing separator: the line has the header's shape.
        line.addEmpty();
    });
}

const ExportLayout& layouts::laufbahn() {
    static const ExportLayout layout{
        .headerChunks = {QStringLiteral("LAUFBAHNID~KLLEHRERKZ~SCHUELERID~KlassenKZ~EintrittKlasse~"
                                        "AustrittKlasse~LaufbahnTxt~")},
        .sourceQuery = QStringLiteral("select akt_sc_id,pu_id,akt_klasse,akt_kl_id  from schueler"),
        .schoolQuery = QString(),
        .rowOrder = QStringLiteral("schueler.pu_id"),
        .recordFields = 8,
        // Seven separators: the line of a student without id and of any row that could not be
        // read.
        .substituteLine = QString(7, u'~'),
        .build = &buildLaufbahn,
        .rowLookups = {{&Laufbahn, QStringLiteral("pu_id")},
                       {&OVD::KlassenlehrerLookup(QStringLiteral("0")),
                        QStringLiteral("akt_kl_id")}},
    };
    return layout;
}
