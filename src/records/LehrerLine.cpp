#include "OVD.h"

namespace {

// The teacher's time at the school: the first lehr_sc row entered.
const db::KeyedLookup Schulzeit(QStringLiteral("select * from lehr_sc where le_id = ? "
                                               "order by ls_id"),
                                QStringLiteral("le_id"), db::QueryParam::Kind::Text);

// Any key group: the first row with this value decides, by group and then by text.
const db::KeyedLookup Schluessel = db::KeyedLookup::byText(
    QStringLiteral("select * from schluessel where wert = ? order by kennzeichen, aufloesung"),
    QStringLiteral("wert"));
const db::KeyedLookup Rechtsverhaeltnis = db::KeyedLookup::byText(
    QStringLiteral("select * from schluessel where wert = ? and kennzeichen = 'RECHTS-VER' "
                   "order by kennzeichen, aufloesung"),
    QStringLiteral("wert"));

QString buildLehrer(OVD& ovd, db::QueryDataSet& work, const db::Row& row, int) {
    return ovd.GetLehrerLine(work, row);
}

} // namespace

QString OVD::GetLehrerLine(db::QueryDataSet& work, const db::Row& row) {
    return guarded(layouts::lehrer(), [&](LineBuilder& line) {
        line.add(DefaultIfEmpty(row.field(u"le_kuerzel"), row.field(u"le_id"))); // LehrerKZ
        line.add(AnsiLower(row.field(u"s_geschl")));
        line.add(ConvertAnrede(row.field(u"s_anrede")));
        line.add(CopyWideText(CopyText(row.field(u"name_1"))));
        line.add(CopyWideText(CopyText(row.field(u"name_2"))));
        line.add(CopyWideText(CopyText(row.field(u"strasse"))));
        line.addEmpty(2); // HausNr, Bundesland
        line.add(CopyWideText(CopyText(row.field(u"lkz"))));
        line.add(CopyWideText(CopyText(row.field(u"ort"))));
        line.add(CopyWideText(CopyText(row.field(u"s_gem_kz"))));
        line.add(CopyWideText(CopyText(row.field(u"plz"))));
        line.add(ConvertStaatId(row.field(u"s_staat"))); // NationKZ
        line.addEmpty();                                 // LehrerID
        line.add(CopyWideText(CopyText(row.field(u"tel_1"))));
        line.add(CopyWideText(CopyText(row.field(u"telefax")))); // PrivatHandy
        line.add(CopyWideText(CopyText(row.field(u"tel_2"))));   // Schultelefon
        line.addEmpty();                                         // PrivatFax
        line.add(CopyWideText(CopyText(row.field(u"email"))));
        line.add(CopyWideText(CopyText(row.field(u"gebort_lkrs"))));
        line.addEmpty();                                                       // Passwort
        line.add(GetSchluesselKuerzel(work, row.field(u"dienstbezeichnung"))); // LehrerAmtsbez
        line.add(CopyWideText(CopyText(row.field(u"personalnr"))));
        line.add(CopyWideText(CopyText(row.field(u"personenkennzahl_kumi"))));
        line.addEmpty(2); // GFunktionsstell, AbtNr
        line.add(ConvertKonfession(row.field(u"s_bekennt")));
        line.add(ConvertStatusCode(row.field(u"s_famstand")));
        // Field 29 stays empty; entry and exit fill fields 30 to 33.
        line.addEmpty();
        line.addFields(GetLehrerSchulzeit(work, row.field(u"le_id")));
        line.add(CopyWideText(CopyText(row.field(u"dienstbezeichnung")))); // Lehrerzimmer
        // Field 35 stays empty; the legal relationship fills field 36.
        line.addEmpty();
        line.add(GetRechtsverhaeltnis(work, row.field(u"s_rechtsverhaeltnis")));
        line.addEmpty(2); // DienstArt, StatKennziffer
        line.add(CopyWideText(CopyTextOrEmpty(row.field(u"dat_geburt")))); // Geburtstag
        line.addEmpty(18); // Namenszusatz .. StellvertrStd
        line.add(CopyWideText(CopyText(row.field(u"gebname"))));
    });
}

// Any key group: the first row with this value decides.
QString OVD::GetSchluesselKuerzel(db::QueryDataSet& work, const QString& wert) {
    if (wert.isEmpty())
        return {};
    runKeyLookup(work, Schluessel, wert);
    return work.field(u"km_kuerzel");
}

// The short key of the key group RECHTS-VER.
QString OVD::GetRechtsverhaeltnis(db::QueryDataSet& work, const QString& wert) {
    if (wert.isEmpty())
        return {};
    runKeyLookup(work, Rechtsverhaeltnis, wert);
    return work.field(u"km_kuerzel");
}

// Entry date, entry kind, exit date and exit kind of the first lehr_sc row, empty fields without
// one. Runs for an empty id too, which matches no row.
QStringList OVD::GetLehrerSchulzeit(db::QueryDataSet& work, const QString& leId) {
    runLookup(work, Schulzeit, leId);
    return {work.field(u"dat_eintritt"), work.field(u"s_eintritts_art"),
            work.field(u"dat_austritt"), work.field(u"s_austritts_art")};
}

const ExportLayout& layouts::lehrer() {
    static const ExportLayout layout{
        .headerChunks =
            {
                QStringLiteral(
                    "LehrerKZ~Geschlecht~Titel~LehrerName~LehrerVorname~Privatstrasse~HausNr~"
                    "Bundesland~LandRegion~Wohnort~Wohnortsteil~PrivatPLZ~NationKZ~LehrerID~"
                    "PrivatTelefon~PrivatHandy~Schultelefon~PrivatFax~privateEMail~Geburtsort~"
                    "Passwort~LehrerAmtsbez~"),
                QStringLiteral(
                    "PersonalNummer~Funktionsstelle~GFunktionsstell~AbtNr~Konfession~Familienstand~"
                    "EStatLehAnzKind~DatBehindAusw~BehindKategorie~BehinderGrad~SchulEMail~"
                    "Lehrerzimmer~LehrerPfadBMP~LehrerStatus~DienstArt~StatKennziffer~Geburtstag~"
                    "Namenszusatz~"),
                QStringLiteral(
                    "AnsparVon~AnsparBis~Ansparphase~EStatLehAnzKind~VorausGebTermin~TatsGebTermin~"
                    "MutterschutzVon~MutterschutzBis~AusfallVon~AusfallBis~BeschaeftSeit~"
                    "LBVArbeitsGebt~BehinderGrad~DatBehindAusw~Schuleintritt~Schulaustritt~"
                    "StellvertrStd~"),
                QStringLiteral(
                    "Geburtsname~AMS_MAUABZURECH~AMS_MAUMINUSLJ~AMS_MAUMINUSVJ~AMS_MAUPLUSVJ~"
                    "AMS_MAUPLUSLJ~AMS_UANFREMDSCHU~AMS_SNR~AMS_STATKENNZIFFER~AMS_ZNR~AMS_DNR~"
                    "AMS_LANR~AMS_LNR~AMS_ANR~AMS_FREMDESCHULE~AMS_DEPUTAT_SOLL~AMS_DEPUTAT_IST~"
                    "AMS_ANSPAR_VON~"),
                // The leading blanks of " AMS_PLUS_MINUS_STD" and " AMS_D_STELLEN_RED2" belong to
                // the column names.
                QStringLiteral(
                    "AMS_ANSPAR_BIS~ AMS_PLUS_MINUS_STD~AMS_ZUHALTENDSTUND~AMS_KEIN_LBV_LEHRER_JN~"
                    "AMS_STATISTIK_TEXT~AMS_ERMAS_STD_ZIFF1~AMS_ERMAS_STD_ZIFF2~AMS_ERMAS_STD_"
                    "ZIFF3~"
                    "AMS_ERMAS_STD_ZIFF4~AMS_ERMAS_STD_ZIFF5~AMS_REDUKTIONGRUND1~"
                    "AMS_REDUKTIONGRUND2~"),
                QStringLiteral(
                    "AMS_REDUKTIONGRUND3~AMS_REDUKTIONGRUND4~AMS_REDUKTIONGRUND5~AMS_ERMASS_STD1~"
                    "AMS_ERMASS_STD2~AMS_ERMASS_STD3~AMS_ERMASS_STD4~AMS_ERMASS_STD5~"
                    "AMS_D_STELLEN_RED1~ AMS_D_STELLEN_RED2~AMS_D_STELLEN_RED3~"),
                QStringLiteral(
                    "AMS_D_STELLEN_RED4~AMS_D_STELLEN_RED5~AMS_REDUKTION_VON1~AMS_REDUKTION_VON2~"
                    "AMS_REDUKTION_VON3~AMS_REDUKTION_VON4~AMS_REDUKTION_VON5~AMS_REDUKTION_BIS1~"
                    "AMS_REDUKTION_BIS2~AMS_REDUKTION_BIS3~AMS_REDUKTION_BIS4~AMS_REDUKTION_BIS5~"),
                QStringLiteral(
                    "AMS_ZUS_BEM_ERMAES1~AMS_ZUS_BEM_ERMAES2~AMS_ZUS_BEM_ERMAES3~AMS_ZUS_BEM_"
                    "ERMAES4~"
                    "AMS_ZUS_BEM_ERMAES5~AMS_RED_POOL1~AMS_RED_POOL2~AMS_RED_POOL3~AMS_RED_POOL4~"
                    "AMS_RED_POOL5~ANMELDENAME~PASSWORT~"),
            },
        // Teachers are always exported per home school; there is no unfiltered form.
        .sourceQuery = QString(),
        .schoolQuery = QStringLiteral(
            "select * from lehrer,adresse where lehrer.id_hauptadresse = adresse.ad_id "
            "and lehrer.id_stammschule = ?"),
        // 58 fields under a header of 122 columns: the columns behind "Geburtsname" get no field,
        // and the line has no closing separator.
        .rowOrder = QStringLiteral("lehrer.le_id"),
        .recordFields = 58,
        // "Fehler" and 123 separators: one field more than the header has columns, which is the
        // shape the importer knows for a teacher that could not be read.
        .substituteLine = QStringLiteral("Fehler") + QString(123, u'~'),
        .build = &buildLehrer,
        .rowLookups = {{&Schulzeit, QStringLiteral("le_id")},
                       {&Schluessel, QStringLiteral("dienstbezeichnung")},
                       {&Rechtsverhaeltnis, QStringLiteral("s_rechtsverhaeltnis")}},
    };
    return layout;
}
