#pragma once

#include <QString>

// The four key tables that turn source codes and names into the target's keys. Each lookup
// lower-cases its input (Converters::AnsiLower) and costs a hash lookup, not a scan.
class KeyTables {
public:
    // Country of birth (free text) -> three-digit statistics key; "000" when unknown.
    static QString ConvertStaat(const QString& text);
    // Statistics key or country name -> target country id "1".."207"; empty when unknown.
    static QString ConvertStaatId(const QString& text);
    // Mother-tongue code or name -> language name; "sonstige Sprache" when unknown.
    static QString ConvertSprache(const QString& text);
    // Subject code or name -> four-digit subject id; empty when unknown.
    static QString ConvertFach(const QString& text);
};
