#pragma once

#include "LineNotes.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// Builds one export line: fields joined by "~". Every value is cleaned on its way into the line,
// so a value can never split its line (CR and LF are deleted) or shift the fields behind it ("~"
// becomes "-"); a value that was cleaned goes to the notes. The builder counts the fields it was
// given, so that the line's shape can be checked against its layout.
class LineBuilder {
public:
    // capacity: the characters the line is expected to take, reserved at once.
    explicit LineBuilder(LineNotes& notes, qsizetype capacity = 0);

    // The next field; the first field of a line gets no separator in front.
    LineBuilder& add(QStringView value);
    // count empty fields.
    LineBuilder& addEmpty(int count = 1);
    // The fields of a lookup that gives several, in their order.
    LineBuilder& addFields(const QStringList& values);

    int fieldCount() const { return fieldCount_; }
    QString take() { return std::move(line_); }

private:
    void appendCleaned(QStringView value);

    LineNotes& notes_;
    QString line_;
    int fieldCount_ = 0;
};
