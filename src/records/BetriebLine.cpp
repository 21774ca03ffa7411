#include "OVD.h"

namespace {

QString buildBetrieb(OVD& ovd, db::QueryDataSet&, const db::Row& row, int) {
    return ovd.GetBetriebLine(row);
}

} // namespace

QString OVD::GetBetriebLine(const db::Row& row) {
    return guarded(layouts::betrieb(), [&](LineBuilder& line) {
        line.add(row.field(u"bt_id"))
            .add(row.field(u"name_1"))
            .add(row.field(u"name_2"))
            .addEmpty()                 // FirmenName3
            .add(row.field(u"strasse")) // as stored, not split
            .add(row.field(u"plz"))
            .addEmpty(3) // Bemerkung .. IHKJN
            .add(row.field(u"ort"))
            .add(row.field(u"s_gem_kz"))
            .addEmpty(2) // Postfach, PLZ_Postfach
            .add(ConvertStaatId(row.field(u"lkz")))
            .add(QStringLiteral("1")) // AusbilderJN
            .add(row.field(u"tel_1"))
            .add(row.field(u"telefax"))
            .add(row.field(u"email"))
            .addEmpty(3) // VerlagJN .. SchuleJN
            .add(NumericFlag(row.field(u"s_kammer")))
            .addEmpty(2) // FoerderVerJN, sonstigeJN
            .add(row.field(u"www"))
            .addEmpty(23)               // SuchbegriffName .. KB_KAMMERBEZIRK_ID
            .add(QStringLiteral("118")) // SG_STAATSANGEH_ID: Germany for every company
            .addEmpty();                // the closing separator
    });
}

const ExportLayout& layouts::betrieb() {
    static const ExportLayout layout{
        .headerChunks =
            {QStringLiteral(
                 "FirmaId~FirmenName1~FirmenName2~FirmenName3~Strasse~PLZ~Bemerkung~"
                 "ArbeitsamtsBez~IHKJN~Ort~Ortsteil~Postfach~PLZ_Postfach~Land~AusbilderJN~"
                 "TelefonZentrale"),
             QStringLiteral(
                 "~TelefaxZentrale~eMail~VerlagJN~LieferantJN~SchuleJN~KammerJN~"
                 "FoerderVerJN~sonstigeJN~InternetAdresse~SuchbegriffName~SuchbegriffBran~"
                 "Anrede~NameFirmenleite~DruchwahlLeiter~NameAusbil1~DurchwahlAB1~"),
             QStringLiteral("NameAusbil2~DurchwahlAB2~NameAusbil3~DurchwahlAB3~NameAusbil4~"
                            "DurchwahlAB4~NameAusbil5~DurchwahlAB5~BemLeiter~BemAusb1~BemAusb2~"
                            "BemAusb3~BemAusb4~BemAusb5~WL_WERTELISTE_ID5~KB_KAMMERBEZIRK_ID~"
                            "SG_STAATSANGEH_ID~")},
        .sourceQuery = QStringLiteral(
            "select * from betrieb,adresse where betrieb.id_hauptadresse =adresse.ad_id"),
        .schoolQuery = QString(),
        // 49 values, each followed by "~": unlike the other files the line ends with a
        // separator, as its header does, and the importer reads it so. The empty field behind
        // the last separator makes 50.
        .rowOrder = QStringLiteral("betrieb.bt_id"),
        .recordFields = 50,
        // All 49 values empty, each closed by its separator like a record line.
        .substituteLine = QString(49, u'~'),
        .build = &buildBetrieb,
    };
    return layout;
}
