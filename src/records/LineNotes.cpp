/*
 * Collects the notes of one line and its failure reason; startLine() clears both, while
 * takeNotes() empties only the list.
 */
#include "LineNotes.h"

#include <utility>

void LineNotes::valueCorrected(const QString& original) {
    const bool tilde = original.contains(u'~');
    const bool breaks = original.contains(u'\r') || original.contains(u'\n');
    using K = LineNote::Kind;
    // A value without "~" counts as a line-break case, so callers must pass only values that
    // needed cleaning.
    add({tilde && breaks ? K::TildeAndLineBreaks
                         : (tilde ? K::TildeReplaced : K::LineBreaksDeleted),
         {},
         original,
         {}});
}

void LineNotes::unknownCode(const QString& what, const QString& code, const QString& written) {
    add({LineNote::Kind::UnknownCode, what, code, written});
}

void LineNotes::lineFailed(const QString& reason) {
    notes_.clear();
    failure_ = reason;
}

void LineNotes::startLine() {
    notes_.clear();
    failure_.clear();
}

QList<LineNote> LineNotes::takeNotes() {
    return std::exchange(notes_, {});
}

// A value read twice (the foreign languages fill two groups of fields) is noted once.
void LineNotes::add(LineNote note) {
    // Notes are equal when all four members match; the same code under another field name is kept.
    if (!notes_.contains(note))
        notes_.append(std::move(note));
}
