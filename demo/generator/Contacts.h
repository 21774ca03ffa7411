#pragma once

#include "Pools.h"
#include "Random.h"

#include <QByteArray>

namespace demo {

struct Person {
    QByteArray firstName;
    QByteArray lastName;
    QByteArray nameAddition; // null when there is none
    bool female = false;
};

// The contact fields of an address; a null value is NULL.
struct Contacts {
    QByteArray type1;
    QByteArray tel1;
    QByteArray type2;
    QByteArray tel2;
    QByteArray telefax;
    QByteArray email;
};

// Telephone numbers in the many spellings that users type.
QByteArray digits(Random& random, int count);
QByteArray landline(Random& random, const Place& place);
QByteArray businessPhone(Random& random, const Place& place);
QByteArray faxNumber(Random& random, const Place& place);
QByteArray mobile(Random& random);

QByteArray streetLine(Random& random);
QByteArray mailAddress(Random& random, const Person& person);

// Two typed contact slots (most of the time), a fax and a mail address by the chances given.
Contacts personalContacts(Random& random, const Person& person, const Place& place, int faxPercent,
                          int mailPercent);

} // namespace demo
