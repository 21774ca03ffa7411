#pragma once

#include "LineNotes.h"

#include <QString>
#include <QStringList>

// Builds one export line: fields joined by "~". Every value passes clean(), so a value can never
// split its line (CR and LF are deleted) or shift the fields behind it ("~" becomes "-"); a
// value that clean() changed goes to the notes. The builder counts the fields it was given, so
// that the line's shape can be checked against its layout.
class LineBuilder {
public:
    explicit LineBuilder(LineNotes& notes) : notes_(notes) {}

    // The next field; the first field of a line gets no separator in front.
    LineBuilder& add(const QString& value);
    // count empty fields.
    LineBuilder& addEmpty(int count = 1);
    // The fields of a lookup that gives several, in their order.
    LineBuilder& addFields(const QStringList& values);

    int fieldCount() const { return fieldCount_; }
    QString take() { return std::move(line_); }

private:
    QString clean(const QString& value);

    LineNotes& notes_;
    QString line_;
    int fieldCount_ = 0;
};
