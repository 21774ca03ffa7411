#pragma once

#include <QByteArray>

namespace demo {

// Lower-case ASCII for e-mail addresses and web names: umlauts as ae/oe/ue, Cyrillic
// transliterated, other accents dropped, everything but letters, digits, '.' and '-' removed.
QByteArray asciiSlug(const QByteArray& utf8);

// The first characters of a text, upper-cased; never cuts a multi-byte character.
QByteArray initials(const QByteArray& utf8, int count);

// The pattern with "%1" and "%2" replaced.
QByteArray fill(const char* pattern, const QByteArray& first, const QByteArray& second = {});

// Letters for parallel classes: a, b, ... z, a2, b2, ...
QByteArray parallelSuffix(int parallel);

} // namespace demo
