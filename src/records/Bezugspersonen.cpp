#include "OVD.h"

namespace {

// A student's further addresses: the persons related to the student. The main address is left
// out even though it carries the student's id as well.
const QString BezugspersonenSql =
    QStringLiteral("select * from adresse where pu_id = ? and ad_id <> ?");

QStringList emptyFields(int count) {
    return QStringList(count);
}

} // namespace

// The 42 fields from NameBezPers2 to GeschlBezPers1: person 2, then person 1.
QStringList OVD::GetBezugspersonen(const db::Row& row, db::QueryDataSet& work, const QString& puId,
                                   const QString& hauptadresseId) {
    runLookup(work, BezugspersonenSql,
              {db::QueryParam::number(puId), db::QueryParam::number(hauptadresseId)});
    const int count = work.recordCount();
    const QString geburtsdatum = CopyTextOrEmpty(row.field(u"dat_geburt"));

    QStringList fields;
    // Name, status, street, house number, postcode, place and the four contact fields: the same
    // for both persons.
    const auto addNameAndAddress = [&] {
        const QString strasse = work.field(u"strasse");
        fields << work.field(u"name_1") << work.field(u"name_2") << QString() // StatusBezPers
               << StreetPart(strasse) << HouseNumberPart(strasse) << work.field(u"plz")
               << work.field(u"ort");
        fields += GetKontaktBezugsperson(work);
    };

    // Related person 2: the first further address, when there are at least two.
    if (count >= 2) {
        const QString anrede = NormalizeAnredeCode(work.field(u"s_anrede"));
        addNameAndAddress();
        fields += emptyFields(3); // BundLand, LandOrtBP2, NationKZBP2: no nationality for person 2
        fields << anrede << QString() // TitelBezPers2
               << geburtsdatum << work.field(u"orts_teil");
        fields += emptyFields(2);                                   // EStatIDBP2, ESAdresseIDBP2
        fields << ConvertGeschlecht(anrede) << QStringLiteral("0"); // BP2SorgeRechtJN
        work.next();
    } else {
        // The student's birth date rides along even without a person 2; the custody flag then
        // stays empty.
        fields += emptyFields(16);
        fields << geburtsdatum;
        fields += emptyFields(5);
    }

    // Related person 1: the second further address, or the only one. Without any, the data set
    // stands on no row and every column reads empty.
    const QString anrede = NormalizeAnredeCode(work.field(u"s_anrede"));
    addNameAndAddress();
    fields += emptyFields(2); // BundLand, LandOrtBP1
    fields << ConvertStaatId(work.field(u"s_staat_adr")) << anrede << QString() // TitelBezPers1
           << work.field(u"orts_teil");
    fields += emptyFields(2); // EStatIDBP1, ESAdresseIDBP1
    fields << ConvertGeschlecht(anrede);
    return fields;
}
