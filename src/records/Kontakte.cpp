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

// The columns that the slots of one address fill. The student's own line and a related
// person's block sort the slots by the same steps; they differ in which codes count as a
// telephone and in their fourth column: the fax for the student (business codes count as
// telephone there), the business telephone for a related person, who has no fax and an e-mail.
struct Columns {
    QString telefon, handy, vierte, email;
};

Columns sortSlots(const db::Row& address, bool schueler) {
    const Slots s(address);
    const auto isTelefonCode = [&](const QString& code) {
        return isTelefon(code) || (schueler && isGeschaeftlich(code));
    };
    const auto isVierteCode = [&](const QString& code) {
        return schueler ? isFax(code) : isGeschaeftlich(code);
    };

    Columns c;
    if (s.typ1.isEmpty())
        c.telefon = s.tel1;
    if (s.typ2.isEmpty())
        c.handy = s.tel2;

    // Slot 2 first, slot 1 after it, so that slot 1 wins where both qualify.
    if (!schueler)
        c.email = isEmail(s.typ2) ? s.tel2 : address.field(u"email");
    if (isHandy(s.typ2))
        c.handy = s.tel2;
    if (isTelefonCode(s.typ2))
        c.telefon = s.tel2;
    if (isVierteCode(s.typ2))
        c.vierte = s.tel2;
    else if (schueler)
        c.vierte = address.field(u"telefax");

    if (!schueler && isEmail(s.typ1))
        c.email = s.tel1;
    if (isHandy(s.typ1))
        c.handy = s.tel1;
    if (isTelefonCode(s.typ1))
        c.telefon = s.tel1;
    if (isVierteCode(s.typ1))
        c.vierte = s.tel1;
    return c;
}

} // namespace

QStringList OVD::GetKontaktSchueler(const db::Row& row) {
    const Columns c = sortSlots(row, true);
    // The second field (ProfilESID) stays empty; a slot typed as e-mail gives nothing here.
    return {c.telefon, QString(), c.handy, c.vierte};
}

QStringList OVD::GetKontaktBezugsperson(const db::Row& address) {
    const Columns c = sortSlots(address, false);
    // Fax-typed slots are dropped. The target's TelefaxBezPers column carries the mobile number,
    // MobilTelBezPers the business telephone.
    return {c.telefon, c.handy, c.vierte, c.email};
}
