#include "OVD.h"

#include <QList>

namespace {

// Every address that carries the student's id, in the order they were entered: the persons
// related to the student, and the student's main address, which is left out here rather than in
// the query, so that the addresses of many students can be asked at once. Only the columns the
// line takes: every student has several addresses.
const db::KeyedLookup Adressen(QStringLiteral("select ad_id, pu_id, s_anrede, name_1, name_2, "
                                              "strasse, plz, ort, orts_teil, s_staat_adr, "
                                              "s_typ_tel_1, tel_1, s_typ_tel_2, tel_2, telefax, "
                                              "email from adresse where pu_id = ? order by ad_id"),
                               QStringLiteral("pu_id"), db::QueryParam::Kind::Number);

QStringList emptyFields(int count) {
    return QStringList(count);
}

// Whether an address is not the main address, as "ad_id <> ?" with the main address id bound
// as a number decides it: an id that is no whole number binds as NULL, and a comparison with
// NULL (or of a NULL ad_id) holds for no row.
bool isFurtherAddress(const QString& adId, const QString& hauptadresseId) {
    bool mainIsNumber = false;
    const qlonglong main = hauptadresseId.toLongLong(&mainIsNumber);
    bool idIsNumber = false;
    const double id = adId.toDouble(&idIsNumber);
    return mainIsNumber && !hauptadresseId.isEmpty() && idIsNumber && !adId.isEmpty() &&
           id != double(main);
}

// The further addresses of the lookup's answer, in its order.
QList<db::RowSnapshot> furtherAddresses(db::QueryDataSet& work, const QString& hauptadresseId) {
    QList<db::RowSnapshot> addresses;
    for (; !work.eof(); work.next()) {
        if (isFurtherAddress(work.field(u"ad_id"), hauptadresseId))
            addresses.append(work.snapshot());
    }
    return addresses;
}

} // namespace

const db::KeyedLookup& OVD::BezugspersonenLookup() {
    return Adressen;
}

// The 42 fields from NameBezPers2 to GeschlBezPers1: person 2, then person 1.
QStringList OVD::GetBezugspersonen(const db::Row& row, db::QueryDataSet& work, const QString& puId,
                                   const QString& hauptadresseId) {
    runLookup(work, Adressen, puId);
    const QList<db::RowSnapshot> addresses = furtherAddresses(work, hauptadresseId);
    const qsizetype count = addresses.size();
    const QString geburtsdatum = CopyTextOrEmpty(row.field(u"dat_geburt"));
    // Without any further address every column reads empty.
    const db::RowSnapshot none(work.snapshot());

    QStringList fields;
    // Name, status, street, house number, postcode, place and the four contact fields: the same
    // for both persons.
    const auto addNameAndAddress = [&](const db::Row& person) {
        const QString strasse = person.field(u"strasse");
        fields << person.field(u"name_1") << person.field(u"name_2") << QString() // StatusBezPers
               << StreetPart(strasse) << HouseNumberPart(strasse) << person.field(u"plz")
               << person.field(u"ort");
        fields += GetKontaktBezugsperson(person);
    };

    // Related person 2: the first further address, when there are at least two.
    if (count >= 2) {
        const db::Row& person = addresses[0];
        const QString anrede = NormalizeAnredeCode(person.field(u"s_anrede"));
        addNameAndAddress(person);
        fields += emptyFields(3); // BundLand, LandOrtBP2, NationKZBP2: no nationality for person 2
        fields << anrede << QString() // TitelBezPers2
               << geburtsdatum << person.field(u"orts_teil");
        fields += emptyFields(2);                                   // EStatIDBP2, ESAdresseIDBP2
        fields << ConvertGeschlecht(anrede) << QStringLiteral("0"); // BP2SorgeRechtJN
    } else {
        // The student's birth date rides along even without a person 2; the custody flag then
        // stays empty.
        fields += emptyFields(16);
        fields << geburtsdatum;
        fields += emptyFields(5);
    }

    // Related person 1: the second further address, or the only one. Without any, every column
    // reads empty.
    const db::Row& person = count >= 2 ? addresses[1] : count == 1 ? addresses[0] : none;
    const QString anrede = NormalizeAnredeCode(person.field(u"s_anrede"));
    addNameAndAddress(person);
    fields += emptyFields(2); // BundLand, LandOrtBP1
    fields << ConvertStaatId(person.field(u"s_staat_adr")) << anrede << QString() // TitelBezPers1
           << person.field(u"orts_teil");
    fields += emptyFields(2); // EStatIDBP1, ESAdresseIDBP1
    fields << ConvertGeschlecht(anrede);
    return fields;
}
