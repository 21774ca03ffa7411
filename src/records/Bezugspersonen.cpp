#include "OVD.h"

namespace {

// A student's further addresses: the persons related to the student. The main address is left
// out even though it carries the student's id as well.
const QString BezugspersonenSql =
    QStringLiteral("select * from adresse where pu_id = ? and ad_id <> ?");

} // namespace

QString OVD::GetBezugspersonen(const db::Row& row, db::QueryDataSet& work, const QString& puId,
                               const QString& hauptadresseId) {
    runLookup(work, BezugspersonenSql,
              {db::QueryParam::number(puId), db::QueryParam::number(hauptadresseId)});
    const int count = work.recordCount();
    const QString geburtsdatum = CopyTextOrEmpty(row.field(u"dat_geburt"));

    LineBuilder line;
    // Name, status, street, house number, postcode, place and the four contact fields: the same
    // for both persons.
    const auto addNameAndAddress = [&] {
        const QString strasse = work.field(u"strasse");
        line.add(work.field(u"name_1"))
            .add(work.field(u"name_2"))
            .addEmpty() // StatusBezPers
            .add(StreetPart(strasse))
            .add(HouseNumberPart(strasse))
            .add(work.field(u"plz"))
            .add(work.field(u"ort"))
            .addPiece(GetKontaktBezugsperson(work));
    };

    // Related person 2: the first further address, when there are at least two.
    if (count >= 2) {
        const QString anrede = NormalizeAnredeCode(work.field(u"s_anrede"));
        addNameAndAddress();
        line.addEmpty(3) // BundLand, LandOrtBP2, NationKZBP2: no nationality for person 2
            .add(anrede)
            .addEmpty() // TitelBezPers2
            .add(geburtsdatum)
            .add(work.field(u"orts_teil"))
            .addEmpty(2) // EStatIDBP2, ESAdresseIDBP2
            .add(ConvertGeschlecht(anrede))
            .add(QStringLiteral("0")); // BP2SorgeRechtJN
        work.next();
    } else {
        // The student's birth date rides along even without a person 2; the custody flag then
        // stays empty.
        line.addEmpty(16).add(geburtsdatum).addEmpty(5);
    }

    // Related person 1: the second further address, or the only one. Without any, the data set
    // stands on no row and every column reads empty.
    const QString anrede = NormalizeAnredeCode(work.field(u"s_anrede"));
    addNameAndAddress();
    line.addEmpty(2) // BundLand, LandOrtBP1
        .add(ConvertStaatId(work.field(u"s_staat_adr")))
        .add(anrede)
        .addEmpty() // TitelBezPers1
        .add(work.field(u"orts_teil"))
        .addEmpty(2) // EStatIDBP1, ESAdresseIDBP1
        .add(ConvertGeschlecht(anrede));
    return line.take();
}
