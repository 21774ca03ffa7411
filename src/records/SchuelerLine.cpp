#include "KeyTableData.h"
#include "OVD.h"

#include <QSet>

namespace {

// One text for the lookups of the same records, so that a line asks the database once. A
// pupil-career id names one record; where a database holds several, the latest school year's
// comes first (the occupation must come from it), then the latest running number. Where a
// student has several rows of a kind, the order of each lookup decides which is read: the order
// the rows were entered in where the table has an id of its own, else the row's dates, then the
// columns the lookup reads.
using Kind = db::QueryParam::Kind;
const db::KeyedLookup Schuljahr(
    QStringLiteral("select pj_id, vorgang_schuljahr, vorgang_lfd, vorgang_akt_satz_jn, "
                   "s_fremdsprache_1, s_fremdsprache_2, s_fremdsprache_3, s_berufs_nr, "
                   "s_berufsfeld from schue_sj where pj_id = ? order by vorgang_schuljahr desc, "
                   "vorgang_lfd desc"),
    QStringLiteral("pj_id"), Kind::Number);
const db::KeyedLookup StaatInfo(QStringLiteral("select s_typ_puin, pu_id from schueler_info "
                                               "where pu_id = ? and info_gruppe = 'STAAT' "
                                               "order by s_typ_puin"),
                                QStringLiteral("pu_id"), Kind::Number);
const db::KeyedLookup Betrieb(QStringLiteral("select * from pj_bt where pj_id = ? "
                                             "order by dat_von, dat_bis, bt_id"),
                              QStringLiteral("pj_id"), Kind::Number);
const db::KeyedLookup BerufsNr = db::KeyedLookup::byText(
    QStringLiteral("select aufloesung, wert, kennzeichen from schluessel where wert = ? and "
                   "kennzeichen = 'BERUFS-NR' order by kennzeichen, aufloesung"),
    QStringLiteral("wert"));
const db::KeyedLookup Berufsfeld = db::KeyedLookup::byText(
    QStringLiteral("select aufloesung, wert, kennzeichen from schluessel where wert = ? and "
                   "kennzeichen = 'BERUFSFELD' order by kennzeichen, aufloesung"),
    QStringLiteral("wert"));
const db::KeyedLookup SchulSatz(QStringLiteral("select * from schue_sc where pu_id = ? "
                                               "order by dat_eintritt, dat_austritt, sc_id"),
                                QStringLiteral("pu_id"), Kind::Number);
// The class of that name in the latest school year first, of one year the first entered. The
// line reads that first class only (GetJahrgang), of all the schools' and years' classes of the
// name.
const db::KeyedLookup Jahrgang =
    db::KeyedLookup::byText(
        QStringLiteral("select jahrgang, schul_jahr, klasse, kl_id from klasse where klasse = ? "
                       "order by schul_jahr desc, kl_id"),
        QStringLiteral("klasse"))
        .keepFirstRowOnly();

QString buildSchueler(OVD& ovd, db::QueryDataSet& work, const db::Row& row, int) {
    return ovd.GetSchuelerLine(work, row);
}

// The key tables answer an unknown text with a default that reads like a real key ("000" is
// Germany's statistics key, "sonstige Sprache" a real language entry); the export report names
// such rows so that nobody takes the default for the student's data.

bool isGermanyKey(const QString& text) {
    // Built once, on the first call, from the nationality rows whose statistics key is "000". The
    // keys go in lower-cased and the text is lower-cased for the search, so upper and lower case
    // count as the same.
    static const QSet<QString> keys = [] {
        QSet<QString> set;
        for (const auto& row : keytables::nationalityRows()) {
            if (QLatin1String(row.statisticsKey) == QLatin1String("000"))
                set.insert(Converters::AnsiLower(QString::fromUtf8(row.key)));
        }
        return set;
    }();
    return text == u"000" || keys.contains(Converters::AnsiLower(text));
}

QString geburtsland(LineNotes& notes, const QString& text) {
    const QString key = KeyTables::ConvertStaat(text);
    // The result "000" alone does not tell a birth in Germany from an unknown text, so the text
    // decides: an empty one and a key of Germany stay silent, another text that came back as "000"
    // is noted. The line gets "000" in all three cases.
    if (key == u"000" && !text.isEmpty() && !isGermanyKey(text))
        notes.unknownCode(QStringLiteral("Geburtsland"), text, key);
    return key;
}

QString fremdsprache(LineNotes& notes, const QString& code) {
    const QString id = KeyTables::ConvertFach(code);
    // An unknown code comes back as an empty id here. An empty code must be told apart from it, or
    // a language column that was never filled could be reported.
    if (id.isEmpty() && !code.isEmpty())
        notes.unknownCode(QStringLiteral("Fremdsprache"), code, id);
    return id;
}

} // namespace

QString OVD::GetSchuelerLine(db::QueryDataSet& work, const db::Row& row) {
    return guarded(layouts::schueler(), [&](LineBuilder& line) {
        // Starts as the class of the row and may be replaced by a placeholder below. The final
        // value is used twice, as the first field and as the key for GetJahrgang at the end. For
        // "unbekannt" the last field becomes "1", unless klasse has a row of that name with a
        // whole-number jahrgang.
        QString klasse = row.field(u"akt_klasse");
        if (klasse.isEmpty())
            klasse = QStringLiteral("unbekannt");
        const QString pjId = row.field(u"akt_pj_id");
        // Checked after the empty class, so that "inaktiv" replaces both a real class name and
        // "unbekannt".
        if (!IsAktiverSatz(work, pjId))
            klasse = QStringLiteral("inaktiv");
        const QString puId = row.field(u"pu_id");
        const QString strasse = row.field(u"strasse");
        const QString bekenntnis = ConvertKonfession(row.field(u"s_bekennt"));

        // The calls follow the header of layouts::schueler() place by place, 136 fields in all. A
        // counted addEmpty covers a run of unfilled columns: the 15 after EndeAusbild are places
        // 40 (AnlageDatum) to 54 (ESAdresseID), so ESFSFID1 lands on 55. To fill a column inside
        // such a run, split it so that the counts still add up. EntlassAusSchul is in the header
        // twice; only the first, place 37, gets the date.
        line.add(klasse)
            .add(puId)
            .add(ConvertAnrede(row.field(u"s_anrede")))
            .add(row.field(u"name_1"))
            .add(row.field(u"name_3"))
            .add(row.field(u"name_2"))
            .add(ConvertGeschlecht(AnsiLower(row.field(u"s_geschl"))))
            .add(StreetPart(strasse))
            .add(HouseNumberPart(strasse))
            .addFields(GetBundesland(row.field(u"lkz")))
            .add(row.field(u"ort"))
            .add(row.field(u"orts_teil"))
            .add(row.field(u"plz"))
            .addEmpty() // Bild
            .add(ConvertStaatId(row.field(u"s_staat")))
            .addFields(GetKontaktSchueler(row))
            .addEmpty()                    // SchuleMail
            .add(GetStaatInfo(work, puId)) // NationKZ2
            .add(bekenntnis)               // TeilnReligionIn
            .add(bekenntnis)               // KonfessKnz
            .add(row.field(u"gebort_lkrs"))
            .addFields(GetFremdsprachen(work, pjId))
            .addEmpty() // SprachfoerderJN
            .add(GetMuttersprache(row.field(u"s_muttersprache")))
            .addEmpty() // Passwort
            .add(GetFirmaId(work, pjId))
            .addFields(GetBerufsdaten(work, pjId))
            .addEmpty() // Herkunftsart
            .add(FormatDate(GetSchulabgang(work, puId)))
            .addFields(GetAusbildungszeit(work, pjId))
            .addEmpty(15)                            // AnlageDatum .. ESAdresseID
            .addFields(GetFremdsprachen(work, pjId)) // ESFSFID1..3
            .addEmpty(12)                            // VorbildArt .. ABZeitVerkuerzg
            .addFields(GetAussiedlerFlags(work, puId))
            .add(QStringLiteral("0")) // BaFoegJN
            .add(QStringLiteral("0")) // UmschuelerJN
            .add(QStringLiteral("0")) // BehinderungJN
            .addEmpty(2)              // ArtBehinderung, PflichtFreiwill
            .add(ConvertStatusCode(row.field(u"s_famstand")))
            .add(row.field(u"gebname"))
            .add(geburtsland(notes_, row.field(u"s_geburts_land")))
            .addEmpty(13) // SozialEmpfJN .. GeburtsKreis
            .addFields(GetBezugspersonen(row, work, puId, row.field(u"id_hauptadresse")))
            .add(SorgerechtFlag(row.field(u"s_erzb_1_art")))
            .add(GetJahrgang(work, klasse));
    });
}

bool OVD::IsAktiverSatz(db::QueryDataSet& work, const QString& pjId) {
    runLookup(work, Schuljahr, pjId);
    // Only the exact text "J" counts as active; a lower-case "j" or an empty flag makes the
    // student inactive.
    return work.field(u"vorgang_akt_satz_jn") == u"J";
}

QStringList OVD::GetBundesland(const QString&) {
    // Every address counts as one in Baden-Wuerttemberg, also one abroad: BlandWohnort and
    // BundLand.
    return {QStringLiteral("BW"), QStringLiteral("BW")};
}

QString OVD::GetStaatInfo(db::QueryDataSet& work, const QString& puId) {
    runLookup(work, StaatInfo, puId);
    return work.field(u"s_typ_puin");
}

// Called twice for one line, for Sprache1 to Sprache3 and for ESFSFID1 to ESFSFID3, so both groups
// carry the same ids. The result has three elements even when languages are missing, because the
// columns after it would shift otherwise.
QStringList OVD::GetFremdsprachen(db::QueryDataSet& work, const QString& pjId) {
    runLookup(work, Schuljahr, pjId);
    return {fremdsprache(notes_, work.field(u"s_fremdsprache_1")),
            fremdsprache(notes_, work.field(u"s_fremdsprache_2")),
            fremdsprache(notes_, work.field(u"s_fremdsprache_3"))};
}

// The converted name goes into the line in each case; the note only adds a report. A code the
// table does not know comes back as "sonstige Sprache" and is noted, while "SOF" gives the same
// name without a note.
QString OVD::GetMuttersprache(const QString& code) {
    const QString name = ConvertSprache(code);
    // No code at all is no unknown code; "SOF" and the name itself mean "sonstige Sprache".
    static const QString other = QStringLiteral("sonstige Sprache");
    if (name == other && !code.isEmpty() && AnsiLower(code) != u"sof" &&
        AnsiLower(code) != AnsiLower(other))
        notes_.unknownCode(QStringLiteral("Muttersprache"), code, name);
    return name;
}

QString OVD::GetFirmaId(db::QueryDataSet& work, const QString& pjId) {
    if (pjId.isEmpty())
        return {};
    runLookup(work, Betrieb, pjId);
    return work.field(u"bt_id");
}

// BerufsNr, BerufsBezeichng, Berufsfeld.
QStringList OVD::GetBerufsdaten(db::QueryDataSet& work, const QString& pjId) {
    if (pjId.isEmpty())
        return {QString(), QString(), QString()};
    // Asked again although IsAktiverSatz used it earlier in the line: GetFirmaId has since put the
    // pj_bt result into work.
    runLookup(work, Schuljahr, pjId);
    // Both keys are read before the next lookup replaces the work query.
    const QString berufsNr = work.field(u"s_berufs_nr");
    const QString berufsfeld = work.field(u"s_berufsfeld");

    // Two places now and the third appended below in either branch, so the result has three
    // elements whatever is missing. With number "123" and no field code it is "123", the text
    // found for it, and an empty text.
    QStringList fields = {QString(), QString()};
    if (!berufsNr.isEmpty()) {
        runKeyLookup(work, BerufsNr, berufsNr);
        fields = {berufsNr, work.field(u"aufloesung")};
    }
    if (berufsfeld.isEmpty()) {
        fields.append(QString());
    } else {
        runKeyLookup(work, Berufsfeld, berufsfeld);
        fields.append(work.field(u"aufloesung"));
    }
    return fields;
}

QString OVD::GetSchulabgang(db::QueryDataSet& work, const QString& puId) {
    runLookup(work, SchulSatz, puId);
    return work.field(u"dat_austritt");
}

QStringList OVD::GetAusbildungszeit(db::QueryDataSet& work, const QString& pjId) {
    if (pjId.isEmpty())
        return {QString(), QString()};
    runLookup(work, Betrieb, pjId);
    return {work.field(u"dat_von"), work.field(u"dat_bis")};
}

// AsylbewerberJN and AussiedlerJN.
QStringList OVD::GetAussiedlerFlags(db::QueryDataSet& work, const QString& puId) {
    QString aussiedler;
    if (db::failureOf([&] {
            runLookup(work, SchulSatz, puId);
            aussiedler = work.field(u"s_aussiedler");
        }))
        // The flags are not worth the student's line: two empty fields keep its shape.
        return {QString(), QString()};
    const QString no = QStringLiteral("0");
    const QString yes = QStringLiteral("1");
    // "AS" sets the second flag and "AB" the first, so the two are never "1" together. Another
    // value, also an empty one, gives "0" and "0", which differs from the empty pair of a failed
    // lookup.
    if (aussiedler == u"AS")
        return {no, yes};
    if (aussiedler == u"AB")
        return {yes, no};
    return {no, no};
}

QString OVD::GetJahrgang(db::QueryDataSet& work, const QString& klasse) {
    runKeyLookup(work, Jahrgang, klasse);
    const QString jahrgang = work.field(u"jahrgang");
    bool whole = false;
    // Only the check matters, the number is dropped: "10" goes out as "10", while "BK", an empty
    // text or a number too large for int gives "1". The text itself is returned, so a leading zero
    // survives.
    jahrgang.toInt(&whole);
    return whole ? jahrgang : QStringLiteral("1");
}

const ExportLayout& layouts::schueler() {
    static const ExportLayout layout{
        .headerChunks =
            {
                QStringLiteral(
                    "KlassenKZ~SchuelerID~Anrede~Schuelername~Namenszusatz~Vorname~Geschlecht~"
                    "Strasse~"
                    "HausNr~BlandWohnort~BundLand~Wohnort~Wohnortsteil~PLZ~Bild~NationKZ~Telefon~"
                    "ProfilESID~HandyNr~Telefax~SchuleMail~NationKZ2~TeilnReligionIn~"),
                QStringLiteral("KonfessKnz~Geburtsort~Sprache1~Sprache2~Sprache3~SprachfoerderJN~"
                               "Muttersprache~Passwort~FirmaId~BerufsNr~BerufsBezeichng~Berufsfeld~"
                               "Herkunftsart~EntlassAusSchul~BeginnAusbild~EndeAusbild~AnlageDatum~"
                               "DeaktivDatum~DatumEinschul~EintrittKlasse~Vorbildung~"),
                QStringLiteral("AngBildAbschlus~EntlassAusSchul~PruefungsDatum~PruefungsNote~"
                               "PruefungsPunkte~PruefBestandJN~Vertragsbeginn~VorvertragJN~EStatID~"
                               "ESAdresseID~ESFSFID1~ESFSFID2~ESFSFID3~VorbildArt~VorbildVerbal~"
                               "Neuanfaenger~SchuelerStatus~BetreuungsUmf~BetreuungsArt~"),
                QStringLiteral(
                    "Schulpflicht~PraktikumTage~BenoetigtSonPU~HatSonderPU~PraktikumWochen~"
                    "ABZeitVerkuerzg~AsylbewerberJN~AussiedlerJN~BaFoegJN~UmschuelerJN~"
                    "BehinderungJN~ArtBehinderung~PflichtFreiwill~"),
                QStringLiteral(
                    "Familienstand~Geburtsname~Geburtsland~SozialEmpfJN~HeimJN~RealschuleJN~"
                    "LetzteBesKlasse~UnzurDeutschJN~VtNr~ErrBildAbschlus~EinwanderDatum~"
                    "DatumRelAbmeld~"
                    "GastschuelerJN~ZugKZ~PrivatEMail~GeburtsKreis~NameBezPers2~VNameBezPers2~"),
                QStringLiteral(
                    "StatusBezPers2~StrasseBezugsperson2~HausNrBezugsperson2~PLZBezPers2~"
                    "OrtBezPers2~TelefonBezPers2~TelefaxBezPers2~MobilTelBezPers2~"
                    "eMailBezPers2~BundLand~LandOrtBP2~NationKZBP2~"),
                QStringLiteral(
                    "AnredeBezPers2~TitelBezPers2~Geburtsdatum~OrtsteilBP2~EStatIDBP2~"
                    "ESAdresseIDBP2~"
                    "GeschlBezPers2~BP2SorgeRechtJN~NameBezPers1~VNameBezPers1~StatusBezPers1~"
                    "StrasseBezugsperson1~HausNrBezugsperson1~PLZBezPers1~OrtBezPers1~"),
                QStringLiteral(
                    "TelefonBezPers1~TelefaxBezPers1~MobilTelBezPers1~eMailBezPers1~BundLand~"
                    "LandOrtBP1~NationKZBP1~AnredeBezPers1~TitelBezPers1~OrtsteilBP1~EStatIDBP1~"
                    "ESAdresseIDBP1~GeschlBezPers1~BP1SorgeRechtJN~Jahrgang~"),
            },
        .sourceQuery = QStringLiteral(
            "select * from schueler,adresse where (schueler.id_hauptadresse = adresse.ad_id )"),
        .schoolQuery =
            QStringLiteral("select * from schueler,adresse where (schueler.id_hauptadresse = "
                           "adresse.ad_id ) and (schueler.akt_sc_id = ?)"),
        .schoolColumn = QStringLiteral("akt_sc_id"),
        .rowOrder = QStringLiteral("schueler.pu_id"),
        .recordFields = 136,
        // Three separators, "Fehler" under Schuelername, 125 separators: 129 fields.
        .substituteLine = QStringLiteral("~~~Fehler") + QString(125, u'~'),
        .build = &buildSchueler,
        .rowLookups = {{&Schuljahr, QStringLiteral("akt_pj_id")},
                       {&StaatInfo, QStringLiteral("pu_id")},
                       {&Betrieb, QStringLiteral("akt_pj_id")},
                       {&BerufsNr, QStringLiteral("s_berufs_nr"), &Schuljahr,
                        QStringLiteral("akt_pj_id")},
                       {&Berufsfeld, QStringLiteral("s_berufsfeld"), &Schuljahr,
                        QStringLiteral("akt_pj_id")},
                       {&SchulSatz, QStringLiteral("pu_id")},
                       {&OVD::BezugspersonenLookup(), QStringLiteral("pu_id")},
                       // The line asks for "unbekannt" or "inaktiv" instead where the class is
                       // missing or the student inactive.
                       {&Jahrgang, QStringLiteral("akt_klasse")}},
    };
    return layout;
}
