/*
 * Assembles a line by putting the separator in front of each field except the first. The field
 * count, shared by the add methods, decides whether one is due.
 */
#include "LineBuilder.h"

#include <algorithm>

namespace {

bool breaksLine(QChar c) {
    return c == u'~' || c == u'\r' || c == u'\n';
}

} // namespace

LineBuilder::LineBuilder(LineNotes& notes, qsizetype capacity) : notes_(notes) {
    line_.reserve(capacity);
}

LineBuilder& LineBuilder::add(QStringView value) {
    // The count decides, not the text: after an empty first field line_ is still empty, yet a
    // separator is due.
    if (fieldCount_ > 0)
        line_ += u'~';
    ++fieldCount_;
    appendCleaned(value);
    return *this;
}

LineBuilder& LineBuilder::addEmpty(int count) {
    // Empty fields are separators only.
    static const QString separators(64, u'~');
    // Three empty fields give "~~" on a fresh line but "~~~" behind another field; longer runs go
    // in pieces of 64.
    for (int left = fieldCount_ > 0 ? count : count - 1; left > 0; left -= 64)
        line_.append(QStringView(separators).first(std::min(left, 64)));
    fieldCount_ += std::max(count, 0);
    return *this;
}

LineBuilder& LineBuilder::addFields(const QStringList& values) {
    for (const QString& value : values)
        add(value);
    return *this;
}

void LineBuilder::appendCleaned(QStringView value) {
    // Every field of every line comes through here: a value without anything to clean is
    // appended as it is.
    const auto first = std::find_if(value.cbegin(), value.cend(), breaksLine);
    if (first == value.cend()) {
        line_.append(value);
        return;
    }
    line_.append(QStringView(value.cbegin(), first));
    for (auto it = first; it != value.cend(); ++it) {
        if (*it == u'\r' || *it == u'\n')
            continue;
        line_ += *it == u'~' ? QChar(u'-') : *it;
    }
    // The note gets the value as it came: "a~b" is noted, "a-b" written.
    notes_.valueCorrected(value.toString());
}
