#include "OVD.h"

namespace {

// Only how many media carry a title matters; a popular title is shared by hundreds. Grouped by
// the title, so that many titles can be counted at once; a title without media gives no row.
const db::KeyedLookup TitelAnzahl = db::KeyedLookup::byText(
    QStringLiteral("select titel, count(*) as n from artikel where titel = ? group by titel"),
    QStringLiteral("titel"));
const db::KeyedLookup Verlag(QStringLiteral("select * from betrieb where bt_id = ?"),
                             QStringLiteral("bt_id"), db::QueryParam::Kind::Number);
const db::KeyedLookup Verlagsort(QStringLiteral("select ad_id, ort from adresse where ad_id = ?"),
                                 QStringLiteral("ad_id"), db::QueryParam::Kind::Text);
const db::KeyedLookup
    AutorInfo(QStringLiteral("select * from artikel_info where ar_id = ? and info_gruppe = 'AUTOR' "
                             "order by s_typ_arin"),
              QStringLiteral("ar_id"), db::QueryParam::Kind::Text);
const db::KeyedLookup AutorName = db::KeyedLookup::byText(
    QStringLiteral("select * from schluessel where wert = ? and kennzeichen = 'AUTOR' "
                   "order by kennzeichen, aufloesung"),
    QStringLiteral("wert"));

QString buildArtikel(OVD& ovd, db::QueryDataSet& work, const db::Row& row, int) {
    return ovd.GetArtikelLine(work, row);
}

} // namespace

QString OVD::GetArtikelLine(db::QueryDataSet& work, const db::Row& row) {
    return guarded(layouts::artikel(), [&](LineBuilder& line) {
        const QString nummer = row.field(u"artikelnummer");
        const QString titel = row.field(u"titel");
        line.add(nummer);
        // A shared title gets the inventory number in front so that the target can tell the
        // media apart.
        line.add(IsDoppelterTitel(work, titel) ? nummer + titel : titel);
        line.add(row.field(u"unter_titel"))
            .add(row.field(u"s_typ_medien"))
            .add(row.field(u"s_art_gruppe_1"));
        const QString verlagId = row.field(u"id_verlag");
        if (verlagId.isEmpty())
            line.addEmpty(2);
        else
            line.addFields(GetVerlag(work, verlagId));
        line.addFields(GetAutor(work, row.field(u"ar_id")));
        const QString jahr = row.field(u"jahr_erstauflage");
        line.add(row.field(u"signatur"))
            .add(row.field(u"copyright"))
            .add(row.field(u"isbn_nummer"))
            .add(row.field(u"issn_nummer"))
            .add(jahr)
            .addEmpty(3) // Erscheinungsweise, Sprache, Format
            .add(row.field(u"seitenzahl"))
            .add(row.field(u"serie"))
            .add(row.field(u"band"))
            .add(row.field(u"heft"))
            .add(row.field(u"ausgabe"))
            .add(jahr) // Jahrgang
            .add(row.field(u"buch_kurzbeschreibung"))
            .add(row.field(u"buch_inhalt"))
            .add(DefaultIfEmpty(row.field(u"s_leihstatus"), QStringLiteral("A")));
    });
}

// Whether other media share this title: exactly as stored, or, for a title with line breaks,
// once they are gone (the line carries the title without them). A failing query counts as no;
// a lost connection ends the export.
bool OVD::IsDoppelterTitel(db::QueryDataSet& work, const QString& titel) {
    if (titel.isEmpty())
        return false;
    bool shared = false;
    const auto countOthers = [&] {
        runLookup(work, TitelAnzahl, titel);
        if (work.field(u"n").toLongLong() > 1) {
            shared = true;
            return;
        }
        const QString cleaned = RemoveLineBreaks(titel);
        if (cleaned == titel)
            return;
        runLookup(work, TitelAnzahl, cleaned);
        shared = work.field(u"n").toLongLong() > 0;
    };
    return !db::failureOf(countOthers) && shared;
}

// Publisher name and place; both empty for an unknown publisher.
QStringList OVD::GetVerlag(db::QueryDataSet& work, const QString& verlagId) {
    runKeyLookup(work, Verlag, verlagId);
    const QString name = work.field(u"name_1");
    const QString adresseId = work.field(u"id_hauptadresse");
    runKeyLookup(work, Verlagsort, adresseId);
    return {name, work.field(u"ort")};
}

// Editor (always empty) and the first author of the medium.
QStringList OVD::GetAutor(db::QueryDataSet& work, const QString& arId) {
    runLookup(work, AutorInfo, arId);
    const QString schluessel = work.field(u"s_typ_arin");
    if (schluessel.isEmpty())
        return {QString(), QString()};
    runKeyLookup(work, AutorName, schluessel);
    return {QString(), work.field(u"aufloesung")};
}

const ExportLayout& layouts::artikel() {
    static const ExportLayout layout{
        .headerChunks = {QStringLiteral(
            "InventarNr~Titel~Untertitel~Medienart~Medienkategorie~Verlagsname~"
            "Verlagsort~Herausgeber~Autor~Signatur~Copyright~ISBN~ISSN~"
            "Erscheinungsjahr~Erscheinungsweise~Sprache~Format~Seitenzahl~Serie~Band~"
            "Heft~Ausgabe~Jahrgang~Zusammenfassung~Bemerkung~Status~")},
        .sourceQuery = QStringLiteral("select * from artikel"),
        .schoolQuery = QString(),
        // Without a closing separator (the header has one).
        .rowOrder = QStringLiteral("artikel.ar_id"),
        .recordFields = 26,
        // All 26 fields empty: as many separators as a record line has.
        .substituteLine = QString(25, u'~'),
        .build = &buildArtikel,
        .rowLookups = {{&TitelAnzahl, QStringLiteral("titel")},
                       {&Verlag, QStringLiteral("id_verlag")},
                       {&Verlagsort, QStringLiteral("id_hauptadresse"), &Verlag,
                        QStringLiteral("id_verlag")},
                       {&AutorInfo, QStringLiteral("ar_id")},
                       {&AutorName, QStringLiteral("s_typ_arin"), &AutorInfo,
                        QStringLiteral("ar_id")}},
    };
    return layout;
}
