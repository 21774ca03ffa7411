#pragma once

#include "Converters.h"
#include "DbError.h"
#include "ExportLayout.h"
#include "KeyTables.h"
#include "KeyedLookup.h"
#include "LineBuilder.h"
#include "LineNotes.h"
#include "QueryDataSet.h"
#include "Row.h"

#include <QString>
#include <QStringList>
#include <optional>

// The record builders of the seven export files and their lookups. One object serves one export
// file and tells its notes (corrected values, unknown codes, failures) to the notes it was
// created with. A builder reads the current row of the row query by column name, runs its
// lookups on the work query and returns the finished line; it never passes a failure on but
// returns its file's substitute line instead. Each export file's builder lives in its own source
// file. Lookups that give several fields return them as a field list.
class OVD : public Converters, public KeyTables {
public:
    explicit OVD(LineNotes& notes) : notes_(notes) {}

    // Students (SchuelerLine.cpp, Bezugspersonen.cpp, Kontakte.cpp)
    QString GetSchuelerLine(db::QueryDataSet& work, const db::Row& row);
    bool IsAktiverSatz(db::QueryDataSet& work, const QString& pjId);
    QStringList GetBundesland(const QString& lkz);
    QString GetStaatInfo(db::QueryDataSet& work, const QString& puId);
    QStringList GetFremdsprachen(db::QueryDataSet& work, const QString& pjId);
    QString GetMuttersprache(const QString& code);
    QString GetFirmaId(db::QueryDataSet& work, const QString& pjId);
    QStringList GetBerufsdaten(db::QueryDataSet& work, const QString& pjId);
    QString GetSchulabgang(db::QueryDataSet& work, const QString& puId);
    QStringList GetAusbildungszeit(db::QueryDataSet& work, const QString& pjId);
    QStringList GetAussiedlerFlags(db::QueryDataSet& work, const QString& puId);
    QString GetJahrgang(db::QueryDataSet& work, const QString& klasse);
    QStringList GetBezugspersonen(const db::Row& row, db::QueryDataSet& work, const QString& puId,
                                  const QString& hauptadresseId);
    // Every address of a student, the main address among them; GetBezugspersonen leaves that
    // one out.
    static const db::KeyedLookup& BezugspersonenLookup();
    QStringList GetKontaktSchueler(const db::Row& row);
    QStringList GetKontaktBezugsperson(const db::Row& address);

    // Teachers (LehrerLine.cpp)
    QString GetLehrerLine(db::QueryDataSet& work, const db::Row& row);
    QString GetSchluesselKuerzel(db::QueryDataSet& work, const QString& wert);
    QString GetRechtsverhaeltnis(db::QueryDataSet& work, const QString& wert);
    QStringList GetLehrerSchulzeit(db::QueryDataSet& work, const QString& leId);

    // Classes (KlasseLine.cpp)
    QString GetKlasseLine(db::QueryDataSet& work, const db::Row& row);
    QString GetKlassenlehrerKZ(db::QueryDataSet& work, const QString& klId, const QString& typ);
    // The class-teacher lookup of a link type ("0" or "1"), keyed by the class id.
    static const db::KeyedLookup& KlassenlehrerLookup(const QString& typ);

    // Companies (BetriebLine.cpp)
    QString GetBetriebLine(const db::Row& row);

    // Library media (ArtikelLine.cpp)
    QString GetArtikelLine(db::QueryDataSet& work, const db::Row& row);
    bool IsDoppelterTitel(db::QueryDataSet& work, const QString& titel);
    QStringList GetVerlag(db::QueryDataSet& work, const QString& verlagId);
    QStringList GetAutor(db::QueryDataSet& work, const QString& arId);

    // Neighbouring schools (SchuleLine.cpp)
    QString GetSchuleLine(const db::Row& row);

    // School careers (LaufbahnLine.cpp)
    QString GetLaufbahnLine(db::QueryDataSet& work, const db::Row& row, int rowNumber);

protected:
    // Runs build(), which fills a line of the layout's record shape. Any failure gives the
    // layout's substitute line, and its reason goes to the notes. A lost connection is no failure
    // of this line: it ends the export instead of giving every remaining row its substitute line.
    template <typename Build> QString guarded(const ExportLayout& layout, Build&& build) {
        QString line;
        const std::optional<QString> failure = db::failureOf([&] {
            // The line takes about as much room as the one before.
            LineBuilder builder(notes_, lastLineLength_ + 64);
            build(builder);
            line = finished(layout, builder);
        });
        if (!failure) {
            lastLineLength_ = line.size();
            return line;
        }
        notes_.lineFailed(*failure);
        return layout.substituteLine;
    }

    // The one way to run a lookup: the work query gives the rows of the key, fetched whole, in
    // the lookup's order. Afterwards field() reads the first row, or empty texts when there was
    // none. Within one line the same lookup gives the same rows (the student line asks for the
    // same school-year, company and school records several times), so a line asks the database
    // once; the export driver may have asked for the rows of many lines at once
    // (ExportLayout::rowLookups).
    static void runLookup(db::QueryDataSet& work, const db::KeyedLookup& lookup,
                          const QString& key);
    // The same for a lookup in a key table (keys, class-teacher links, year groups), which does
    // not change while a file is written: its rows serve every line of the file.
    static void runKeyLookup(db::QueryDataSet& work, const db::KeyedLookup& lookup,
                             const QString& key);

private:
    // The line's text once its field count matches the layout; throws when it does not.
    static QString finished(const ExportLayout& layout, LineBuilder& line);

    LineNotes& notes_;
    qsizetype lastLineLength_ = 0;
};
