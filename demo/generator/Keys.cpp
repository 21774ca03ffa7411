/*
 * Fills the schluessel table from fixed lists, occupations and official titles, then with random
 * author names. The author part alone draws from the random sequence, and its keys run without
 * gaps from 1 to authorCount, because the library picks an author by a number in that range.
 */
#include "GeneratorAreas.h"
#include "People.h"

namespace demo {

namespace {

void writeOccupationKeys(DemoTables& tables) {
    // The last column holds the first three characters of the number for an occupation, the whole
    // key for a field.
    for (const Occupation& occupation : occupations())
        tables.schluessel.row()
            .text("BERUFS-NR")
            .text(occupation.number)
            .text(occupation.name)
            .text(QByteArray(occupation.number).left(3));
    for (const OccupationalField& field : occupationalFields())
        tables.schluessel.row().text("BERUFSFELD").text(field.key).text(field.name).text(field.key);
}

void writeOfficialTitleKeys(DemoTables& tables) {
    for (const OfficialTitle& title : officialTitles()) {
        if (!title.keyRow)
            continue;
        // The same text fills the second and third column; the male and the female form get a row
        // each.
        tables.schluessel.row()
            .text("AMTSBEZ")
            .text(title.male)
            .text(title.male)
            .text(title.maleShort);
        tables.schluessel.row()
            .text("AMTSBEZ")
            .text(title.female)
            .text(title.female)
            .text(title.femaleShort);
    }
}

// Authors are keys "AU00001", ...: the media refer to them by key.
void writeAuthorKeys(GeneratorContext& context) {
    Random& random = context.random;
    for (int i = 1; i <= context.authorCount; ++i) {
        const Origin& from = random.percent(85) ? germanOrigin() : randomOrigin(random);
        const Person author = makePerson(random, from, random.percent(45), false, nullptr);
        QByteArray name = author.lastName + ", " + author.firstName;
        // The addition follows the first name, as in "Berg, Anna von"; a null one leaves no
        // trailing space.
        if (!author.nameAddition.isNull())
            name += ' ' + author.nameAddition;
        context.tables.schluessel.row()
            .text("AUTOR")
            .text("AU" + number(i).rightJustified(5, '0'))
            .text(name)
            .null();
    }
}

} // namespace

void writeKeys(GeneratorContext& context) {
    for (const KeyRow& key : fixedKeys())
        context.tables.schluessel.row()
            .text(key.kennzeichen)
            .text(key.wert)
            .text(key.aufloesung)
            .text(key.kuerzel);
    writeOccupationKeys(context.tables);
    writeOfficialTitleKeys(context.tables);
    writeAuthorKeys(context);
}

} // namespace demo
