#include "OVD.h"

#include <initializer_list>

// An address holds two typed contact slots besides its plain fax and e-mail columns. The target
// has fixed columns instead, so each slot is sorted by its type code. Each column is set from
// slot 2 first and then from slot 1, so that slot 1 wins where both qualify. Codes are compared
// whole and case-sensitively: "handy" or " P" is no known code.

namespace {

bool isOneOf(const QString& code, std::initializer_list<QStringView> codes) {
    for (QStringView c : codes) {
        if (code == c)
            return true;
    }
    return false;
}

bool isTelefon(const QString& code) {
    return isOneOf(code, {u"P", u"TELP"});
}

bool isGeschaeftlich(const QString& code) {
    return isOneOf(code, {u"TELD", u"TELPD", u"G"});
}

bool isHandy(const QString& code) {
    return isOneOf(code, {u"HANDY", u"HANDYPR"});
}

bool isFax(const QString& code) {
    return isOneOf(code, {u"FAX", u"FAXPD", u"FAXPR"});
}

bool isEmail(const QString& code) {
    return isOneOf(code, {u"EMAIL", u"EMAILPR", u"EMAILSL", u"EMAILES", u"VEMAIL"});
}

struct Slots {
    QString typ1, tel1, typ2, tel2;

    explicit Slots(const db::Row& address)
        : typ1(address.field(u"s_typ_tel_1")), tel1(address.field(u"tel_1")),
          typ2(address.field(u"s_typ_tel_2")), tel2(address.field(u"tel_2")) {}
};

} // namespace

QString OVD::GetKontaktSchueler(const db::Row& row) {
    const Slots s(row);
    const QString telefax = row.field(u"telefax");
    // The student's own line knows no business telephone: those codes count as telephone.
    const auto isStudentTelefon = [](const QString& code) {
        return isTelefon(code) || isGeschaeftlich(code);
    };

    QString telefon;
    QString handy;
    QString fax;
    if (s.typ1.isEmpty())
        telefon = s.tel1;
    if (s.typ2.isEmpty())
        handy = s.tel2;

    if (isHandy(s.typ2))
        handy = s.tel2;
    if (isStudentTelefon(s.typ2))
        telefon = s.tel2;
    fax = isFax(s.typ2) ? s.tel2 : telefax;

    if (isHandy(s.typ1))
        handy = s.tel1;
    if (isStudentTelefon(s.typ1))
        telefon = s.tel1;
    if (isFax(s.typ1))
        fax = s.tel1;

    // The second field (ProfilESID) stays empty.
    return LineBuilder::piece({telefon, QString(), handy, fax});
}

QString OVD::GetKontaktBezugsperson(const db::Row& address) {
    const Slots s(address);
    const QString emailColumn = address.field(u"email");

    QString telefon;
    QString handy;
    QString geschaeftlich;
    QString email;
    if (s.typ1.isEmpty())
        telefon = s.tel1;
    if (s.typ2.isEmpty())
        handy = s.tel2;

    email = isEmail(s.typ2) ? s.tel2 : emailColumn;
    if (isHandy(s.typ2))
        handy = s.tel2;
    if (isTelefon(s.typ2))
        telefon = s.tel2;
    if (isGeschaeftlich(s.typ2))
        geschaeftlich = s.tel2;

    if (isEmail(s.typ1))
        email = s.tel1;
    if (isHandy(s.typ1))
        handy = s.tel1;
    if (isTelefon(s.typ1))
        telefon = s.tel1;
    if (isGeschaeftlich(s.typ1))
        geschaeftlich = s.tel1;

    // A related person has no fax column: fax-typed slots are dropped. The target's
    // TelefaxBezPers column carries the mobile number, MobilTelBezPers the business telephone.
    return LineBuilder::piece({telefon, handy, geschaeftlich, email});
}
