#pragma once

#include "Random.h"

#include <span>

// The raw material of the demo data: names, places, streets and the codes that a school
// administration database holds, with weights that give a plausible mix.
namespace demo {

// A value with a weight. A null value stands for SQL NULL.
struct Choice {
    const char* value;
    int weight;
};

const char* choose(Random& random, std::span<const Choice> choices);
template <std::size_t N> const char* choose(Random& random, const Choice (&choices)[N]) {
    return choose(random, std::span<const Choice>(choices));
}

struct Surname {
    const char* male;
    const char* female;
};

// Where a family comes from: its names and the codes and free texts that the database holds
// for its members.
struct Origin {
    int weight;
    std::span<const char* const> boys;
    std::span<const char* const> girls;
    std::span<const char* const> men;
    std::span<const char* const> women;
    std::span<const Surname> surnames;
    std::span<const Choice> staat;            // s_staat of a student
    std::span<const Choice> birthCountry;     // s_geburts_land when born abroad
    std::span<const char* const> birthplaces; // gebort_lkrs when born abroad
    int bornHerePercent;
    std::span<const Choice> motherTongue; // s_muttersprache
    std::span<const Choice> religion;     // s_bekennt
    std::span<const Choice> addressStaat; // s_staat_adr of a related person
    std::span<const Choice> secondStaat;  // s_typ_puin of a 'STAAT' information entry
    int secondStaatPercent;
    int resettlerPercent; // s_aussiedler 'AS'
};

std::span<const Origin> origins();
const Origin& germanOrigin();

// s_geburts_land of a student born in Germany.
std::span<const Choice> birthCountryHere();

struct Place {
    const char* plz;
    const char* ort;
    const char* ortsTeil; // may be null
    const char* gemKz;
    const char* vorwahl;
    const char* lkz; // the country code as the database usually holds it
};

// Towns around the schools; the last ones lie abroad.
std::span<const Place> homePlaces();
std::span<const Place> foreignPlaces();
// Cities of the library's publishers.
std::span<const Place> publisherPlaces();

std::span<const char* const> streets();
std::span<const char* const> mobilePrefixes();
std::span<const char* const> mailDomains();
std::span<const char* const> nameAdditions(); // name_3

// Two contact slots of an address: the type codes, null for NULL.
struct ContactPattern {
    const char* type1;
    const char* type2;
    int weight;
};
std::span<const ContactPattern> contactPatterns();

// Occupations of the dual training programmes, with their keys.
struct Occupation {
    const char* number; // s_berufs_nr, 'BERUFS-NR' key
    const char* name;
    const char* field; // s_berufsfeld, 'BERUFSFELD' key
};
std::span<const Occupation> occupations();
struct OccupationalField {
    const char* key;
    const char* name;
};
std::span<const OccupationalField> occupationalFields();

// A programme of the vocational school: class names are prefix, year in the programme and a
// letter ("KM2a"); Technisches Gymnasium uses the year group ("TG_12a").
struct Programme {
    const char* prefix;
    const char* name;
    int years;
    int firstYearGroup; // 0: no year group
    int weight;
    std::span<const int> occupations; // indexes into occupations(); empty: full-time school
    std::span<const Choice> language1;
    std::span<const Choice> language2;
};
std::span<const Programme> programmes();

// Key rows of schluessel besides occupations and authors.
struct KeyRow {
    const char* kennzeichen;
    const char* wert;
    const char* aufloesung;
    const char* kuerzel;
};
std::span<const KeyRow> fixedKeys();

// Official titles of teachers, male and female form; keyRow says whether schluessel knows them.
struct OfficialTitle {
    const char* male;
    const char* female;
    const char* maleShort;
    const char* femaleShort;
    int weightGeneral;
    int weightVocational;
    bool keyRow;
};
std::span<const OfficialTitle> officialTitles();

// Companies: a trade, its chamber and legal forms.
struct Trade {
    const char* name;
    const char* chamber;
    bool withOwnerName; // "Bäckerei Weiß" rather than "Stadtwerke"
};
std::span<const Trade> trades();
std::span<const char* const> legalForms();
std::span<const char* const> publisherNames();

// Library.
std::span<const char* const> subjects();
std::span<const char* const> textbookPatterns(); // "%1" is the subject, "%2" the grade
std::span<const char* const> storyStarts();
std::span<const char* const> storyEnds();
std::span<const char* const> blurbs();

// Neighbouring schools: name patterns, "%1" is the town.
struct SchoolKind {
    const char* pattern;
    const char* schulart;
};
std::span<const SchoolKind> neighbourKinds();

} // namespace demo
