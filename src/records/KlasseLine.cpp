#include "OVD.h"

#include <stdexcept>

namespace {

// The teachers linked to a class as class teacher (link type 0) or deputy (1); of several, the
// link entered first.
QString klassenlehrerSql(int typ) {
    return QStringLiteral("select lehrer.le_kuerzel, klasse.kl_id, kl_ls.ls_id, lehr_sc.le_id "
                          "from klasse "
                          "inner join kl_ls on klasse.kl_id = kl_ls.kl_id "
                          "inner join lehr_sc on kl_ls.ls_id = lehr_sc.ls_id "
                          "inner join lehrer on lehr_sc.le_id = lehrer.le_id "
                          "where klasse.kl_id = ? and kl_ls.s_typ_kl_ls = %1 "
                          "order by kl_ls.ls_id, lehrer.le_id")
        .arg(typ);
}

const db::KeyedLookup Klassenlehrer(klassenlehrerSql(0), QStringLiteral("klasse.kl_id"),
                                    db::QueryParam::Kind::Number);
const db::KeyedLookup Stellvertreter(klassenlehrerSql(1), QStringLiteral("klasse.kl_id"),
                                     db::QueryParam::Kind::Number);

QString buildKlasse(OVD& ovd, db::QueryDataSet& work, const db::Row& row, int) {
    return ovd.GetKlasseLine(work, row);
}

} // namespace

QString OVD::GetKlasseLine(db::QueryDataSet& work, const db::Row& row) {
    return guarded(layouts::klasse(), [&](LineBuilder& line) {
        // The class name is both the long name and the timetable name.
        const QString name = CopyWideText(CopyText(row.field(u"klasse")));
        line.add(QStringLiteral("Vollzeit")); // KL_ORGANISATIONSFORM
        line.addEmpty(5);                     // RaumNr .. TageBuchNR
        line.add(name);                       // KLLangBezeichnung
        line.addEmpty(3);                     // ParaKlassenNr .. IstPlanKlasseJN
        line.add(name);                       // PlanKlasseBez
        line.addEmpty(3);                     // KlassenBemerkung .. OberstufeJN
        line.add(GetKlassenlehrerKZ(work, row.field(u"kl_id"), QStringLiteral("0")));
        line.add(GetKlassenlehrerKZ(work, row.field(u"kl_id"), QStringLiteral("1")));
        line.add(QStringLiteral("N")); // AussenstelleJN
        line.add(row.field(u"jahrgang"));
        line.addEmpty(5); // AktivVon .. BeiListIgnorJN
    });
}

// The class teacher (link type "0") or the deputy ("1"): the abbreviation of the first teacher
// linked, or the teacher's id when the abbreviation is empty; empty without a link.
QString OVD::GetKlassenlehrerKZ(db::QueryDataSet& work, const QString& klId, const QString& typ) {
    runKeyLookup(work, KlassenlehrerLookup(typ), klId);
    return CopyWideText(CopyText(DefaultIfEmpty(work.field(u"le_kuerzel"), work.field(u"le_id"))));
}

const db::KeyedLookup& OVD::KlassenlehrerLookup(const QString& typ) {
    if (typ == u"0")
        return Klassenlehrer;
    if (typ == u"1")
        return Stellvertreter;
    throw std::logic_error("a class-teacher link is of type 0 or 1");
}

const ExportLayout& layouts::klasse() {
    static const ExportLayout layout{
        .headerChunks =
            {
                QStringLiteral(
                    "KL_ORGANISATIONSFORM~RaumNr~AbtNr~Folgeklasse~BildungsgangID~"
                    "TageBuchNR~KLLangBezeichnung~ParaKlassenNr~KlasseJN~IstPlanKlasseJN~"
                    "PlanKlasseBez~KlassenBemerkung~KlassenAnzUWochen~"),
                QStringLiteral(
                    "OberstufeJN~KLLehrerKZ~KLLehrerKZ2~AussenstelleJN~Jahrgang~AktivVon~"
                    "AktivBis~ES_BSST_ESID~KlassenArt~BeiListIgnorJN~"),
            },
        // Classes are always exported per school; there is no unfiltered form.
        .sourceQuery = QString(),
        // Names beginning with "_" are internal lists. The underscore is escaped because LIKE
        // takes a bare "_" for any character; "!" escapes it, since a backslash inside a literal
        // is itself an escape to MariaDB. A class without a name is kept.
        .schoolQuery = QStringLiteral(
            R"(select klasse.*, klasse.klasse from klasse where klasse.sc_id = ? and )"
            R"((klasse.klasse is null or klasse.klasse not like '!_%' escape '!'))"),
        // One per header column, no closing separator.
        .rowOrder = QStringLiteral("klasse.kl_id"),
        .recordFields = 23,
        // 23 separators, one field more than a record line: the shape the importer knows for a
        // class that could not be read.
        .substituteLine = QString(23, u'~'),
        .build = &buildKlasse,
        .rowLookups = {{&Klassenlehrer, QStringLiteral("kl_id")},
                       {&Stellvertreter, QStringLiteral("kl_id")}},
    };
    return layout;
}
