#pragma once

#include <QString>
#include <QStringView>
#include <stdexcept>

// A value that a converter cannot read (a date that is no date). Record builders catch it like
// any other failure of a line and write their substitute line.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The small converters that every record builder shares. Comparisons take the whole text,
// case-sensitively, without trimming; no converter keeps state.
class Converters {
public:
    static bool IsNumeric(QStringView text);
    static QString NumericFlag(const QString& text);
    static QString StreetPart(const QString& street);
    static QString HouseNumberPart(const QString& street);
    static QString RemoveLineBreaks(const QString& text);
    // Reads dd.MM.yyyy with an optional time of day, writes d.MM.yyyy; throws ConversionError.
    static QString FormatDate(const QString& text);
    static QString CopyText(const QString& text) { return text; }
    static QString CopyWideText(const QString& text) { return text; }
    static QString CopyTextOrEmpty(const QString& text) { return text; }
    static QString ConvertKonfession(const QString& code);
    static QString ConvertAnrede(const QString& code);
    static QString NormalizeAnredeCode(const QString& code);
    static QString ConvertGeschlecht(const QString& code);
    static QString DefaultIfEmpty(const QString& value, const QString& fallback);
    static QString ConvertStatusCode(const QString& code);
    static QString SorgerechtFlag(const QString& code);

    // Lower-casing as the key tables and the teacher's gender need it: A-Z, the Latin-1
    // capitals U+00C0-U+00DE except U+00D7, and U+0160 U+0152 U+017D U+0178; nothing else.
    static QString AnsiLower(const QString& text);
};
