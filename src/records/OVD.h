#pragma once

#include "Converters.h"
#include "DbError.h"
#include "KeyTables.h"
#include "KeyedLookup.h"
#include "LineBuilder.h"
#include "QueryDataSet.h"
#include "Row.h"

#include <QString>
#include <exception>

// The record builders of the seven export files and their lookups. One object serves one export
// file. A builder reads the current row of the row query by column name, runs its lookups on
// the work query and returns the finished line; it never passes a failure on but returns its
// file's substitute line instead. Each export file's builder lives in its own source file.
class OVD : public Converters, public KeyTables {
public:
    // Students (SchuelerLine.cpp, Bezugspersonen.cpp, Kontakte.cpp)
    QString GetSchuelerLine(db::QueryDataSet& work, const db::Row& row);
    bool IsAktiverSatz(db::QueryDataSet& work, const QString& pjId);
    QString GetBundesland(const QString& lkz);
    QString GetStaatInfo(db::QueryDataSet& work, const QString& puId);
    QString GetFremdsprachen(db::QueryDataSet& work, const QString& pjId);
    QString GetMuttersprache(const QString& code);
    QString GetFirmaId(db::QueryDataSet& work, const QString& pjId);
    QString GetBerufsdaten(db::QueryDataSet& work, const QString& pjId);
    QString GetSchulabgang(db::QueryDataSet& work, const QString& puId);
    QString GetAusbildungszeit(db::QueryDataSet& work, const QString& pjId);
    QString GetAussiedlerFlags(db::QueryDataSet& work, const QString& puId);
    QString GetJahrgang(db::QueryDataSet& work, const QString& klasse);
    QString GetBezugspersonen(const db::Row& row, db::QueryDataSet& work, const QString& puId,
                              const QString& hauptadresseId);
    QString GetKontaktSchueler(const db::Row& row);
    QString GetKontaktBezugsperson(const db::Row& address);

    // Teachers (LehrerLine.cpp)
    QString GetLehrerLine(db::QueryDataSet& work, const db::Row& row);
    QString GetSchluesselKuerzel(db::QueryDataSet& work, const QString& wert);
    QString GetRechtsverhaeltnis(db::QueryDataSet& work, const QString& wert);
    QString GetLehrerSchulzeit(db::QueryDataSet& work, const QString& leId);

    // Classes (KlasseLine.cpp)
    QString GetKlasseLine(db::QueryDataSet& work, const db::Row& row);
    QString GetKlassenlehrerKZ(db::QueryDataSet& work, const QString& klId, const QString& typ);

    // Companies (BetriebLine.cpp)
    QString GetBetriebLine(const db::Row& row);

    // Library media (ArtikelLine.cpp)
    QString GetArtikelLine(db::QueryDataSet& work, const db::Row& row);
    bool IsDoppelterTitel(db::QueryDataSet& work, const QString& titel);
    QString GetVerlag(db::QueryDataSet& work, const QString& verlagId);
    QString GetAutor(db::QueryDataSet& work, const QString& arId);

    // Neighbouring schools (SchuleLine.cpp)
    QString GetSchuleLine(const db::Row& row);

    // School careers (LaufbahnLine.cpp)
    QString GetLaufbahnLine(db::QueryDataSet& work, const db::Row& row, int rowNumber);

    // Why the last line fell back to its substitute line (empty when it did not).
    const QString& lastFailure() const { return lastFailure_; }

protected:
    // Runs build(); any failure gives the substitute line and is remembered in lastFailure().
    // A lost connection is no failure of this line: it ends the export instead of giving every
    // remaining row its substitute line.
    template <typename Build> QString guarded(const QString& substitute, Build&& build) {
        lastFailure_.clear();
        try {
            return build();
        } catch (const db::ConnectionLost&) {
            throw;
        } catch (const std::exception& e) {
            lastFailure_ = QString::fromUtf8(e.what());
            return substitute;
        }
    }

    // The one way to run a lookup: replace the work query's text, bind the keys, open it.
    // Afterwards field() reads the first row, or empty texts when there was none.
    // Within one line the same lookup gives the same rows (the student line asks for the same
    // school-year, company and school records several times), so a line asks the database once.
    static void runLookup(db::QueryDataSet& work, const QString& sql, QList<db::QueryParam> params);
    // The same for a lookup by one key of the row, which the export driver may have asked for
    // many rows at once (ExportLayout::rowLookups).
    static void runLookup(db::QueryDataSet& work, const db::KeyedLookup& lookup,
                          const QString& key);
    // The same for a lookup in a key table (keys, class-teacher links, year groups), which does
    // not change while a file is written: its result serves every line of the file.
    static void runKeyLookup(db::QueryDataSet& work, const QString& sql,
                             QList<db::QueryParam> params);

private:
    QString lastFailure_;
};
