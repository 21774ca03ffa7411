#pragma once

#include <QList>
#include <QString>

// Something about one value of a line that the secretary should know.
struct LineNote {
    enum class Kind {
        TildeReplaced,      // "~" written as "-"
        LineBreaksDeleted,  // CR or LF deleted
        TildeAndLineBreaks, // both
        UnknownCode,        // no key table knew the code; the line got a default
    };
    Kind kind;
    QString what;    // UnknownCode: the field ("Geburtsland"); empty for corrections
    QString value;   // the value as the database gave it
    QString written; // UnknownCode: what the line got instead

    bool operator==(const LineNote&) const = default;
};

// What the record builders note about the line being built beyond the plain copy of its values:
// values that the line builder corrected, codes that no key table knew, and why the line fell
// back to its substitute line. The export driver hands one to the builders of a file, starts it
// afresh for every line and names the row in its report.
class LineNotes {
public:
    void valueCorrected(const QString& original);
    // what: the field in the secretary's words ("Geburtsland"); written: what the line got.
    void unknownCode(const QString& what, const QString& code, const QString& written);
    // Nothing of the partly built line is written, so neither are its notes.
    void lineFailed(const QString& reason);

    void startLine();
    // Why the line is the substitute line; empty when it was built.
    const QString& failure() const { return failure_; }
    bool hasNotes() const { return !notes_.isEmpty(); }
    QList<LineNote> takeNotes();

private:
    void add(LineNote note);

    QList<LineNote> notes_;
    QString failure_;
};
