#pragma once

#include <QString>
#include <initializer_list>

// Builds one export line: fields joined by "~". Every value passes clean(), so a value can never
// split its line (CR and LF are deleted) or shift the fields behind it ("~" becomes "-").
// Lookups that contribute several fields build them with piece() and the line appends the piece
// as it stands.
class LineBuilder {
public:
    // The next field; the first field of a line gets no separator in front.
    LineBuilder& add(const QString& value);
    // count empty fields.
    LineBuilder& addEmpty(int count = 1);
    // Text from piece(), which brings its own separators.
    LineBuilder& addPiece(const QString& piece);
    QString take() { return std::move(line_); }

    // Each value preceded by "~" and cleaned: what a lookup of several fields returns.
    static QString piece(std::initializer_list<QString> values);
    static QString clean(const QString& value);

private:
    QString line_;
    bool started_ = false;
};
