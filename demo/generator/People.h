#pragma once

#include "Contacts.h"
#include "GeneratorContext.h"

#include <QDate>

namespace demo {

// The sex field of students and teachers alike.
inline constexpr Choice Male[] = {{"M", 95}, {"m", 3}, {nullptr, 2}};
inline constexpr Choice Female[] = {{"W", 95}, {"w", 3}, {nullptr, 2}};
// lkz of a home address in Germany.
inline constexpr Choice HomeLkz[] = {{"D", 70}, {nullptr, 25}, {"", 3}, {"BRD", 2}};

struct Address {
    qint64 puId = 0;
    QByteArray type;
    QByteArray anrede;
    QByteArray name1;
    QByteArray name2;
    QByteArray name3;
    QByteArray street;
    const Place* place = nullptr;
    QByteArray lkz;
    QByteArray staat;
    Contacts contacts;
    QByteArray www;
};

// An origin by the origins' weights.
const Origin& randomOrigin(Random& random);
// A person of that origin; a child gets a child's first name. With a family the surname is
// the family's.
Person makePerson(Random& random, const Origin& origin, bool female, bool child,
                  const Surname* family);
// Mostly a town around the schools, now and then one abroad.
const Place& randomHomePlace(Random& random);
// A birth date that makes the person the given age on the reference day.
QDate birthDate(Random& random, int age);

// Adds the address row and returns its ad_id.
qint64 writeAddress(GeneratorContext& context, const Address& address);

} // namespace demo
