#include "DemoGenerator.h"

#include "Pools.h"
#include "Random.h"
#include "Schema.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <algorithm>
#include <vector>

namespace demo {

namespace {

// The data stands on 1 October of the first calendar year of the current school year.
constexpr int CurrentYear = 2024;
QDate referenceDay() {
    return QDate(CurrentYear, 10, 1);
}

// Every table's ids start at a base of their own, so that a query joining on the wrong id
// finds nothing instead of some unrelated row.
constexpr qint64 KlIdBase = 100000;
constexpr qint64 LeIdBase = 200000;
constexpr qint64 LsIdBase = 300000;
constexpr qint64 BtIdBase = 400000;
constexpr qint64 ArIdBase = 500000;
constexpr qint64 UnIdBase = 600000;
constexpr qint64 PuIdBase = 1000000;
constexpr qint64 PjIdBase = 2000000;
constexpr qint64 AdIdBase = 4000000;
// A publisher id that no company has.
constexpr qint64 MissingPublisher = BtIdBase - 1;

QByteArray number(qint64 value) {
    return QByteArray::number(value);
}

QByteArray schoolYear(int startYear) {
    return number(startYear) + '/' + number((startYear + 1) % 100).rightJustified(2, '0');
}

// First school day of a school year.
QDate schoolStart(int year) {
    return QDate(year, 9, 9 + year % 5);
}

// Letters for parallel classes: a, b, ... z, a2, b2, ...
QByteArray parallelSuffix(int parallel) {
    QByteArray suffix(1, static_cast<char>('a' + parallel % 26));
    if (parallel >= 26)
        suffix += number(parallel / 26 + 1);
    return suffix;
}

const char* const CyrillicLatin[] = {
    "a", "b", "w", "g", "d", "e",  "sch", "s",    "i",   "j",       "k", "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f", "ch", "z",   "tsch", "sch", "schtsch", "",  "y", "",  "e", "ju", "ja"};

// Lower-case ASCII for e-mail addresses and web names: umlauts as ae/oe/ue, Cyrillic
// transliterated, other accents dropped, everything but letters, digits, '.' and '-' removed.
QByteArray asciiSlug(const QByteArray& utf8) {
    const QString lower = QString::fromUtf8(utf8).toLower();
    QString spelled;
    for (const QChar c : lower) {
        const char16_t u = c.unicode();
        if (u == u'ä')
            spelled += QStringLiteral("ae");
        else if (u == u'ö')
            spelled += QStringLiteral("oe");
        else if (u == u'ü')
            spelled += QStringLiteral("ue");
        else if (u == u'ß')
            spelled += QStringLiteral("ss");
        else if (u == u'ı')
            spelled += u'i';
        else if (u == u'ł')
            spelled += u'l';
        else if (u == u'đ')
            spelled += u'd';
        else if (u == u'ё')
            spelled += QStringLiteral("jo");
        else if (u >= 0x0430 && u <= 0x044F)
            spelled += QLatin1String(CyrillicLatin[u - 0x0430]);
        else if (u == u' ')
            spelled += u'-';
        else
            spelled += c;
    }
    QByteArray slug;
    for (const QChar c : spelled.normalized(QString::NormalizationForm_D)) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '-')
            slug += static_cast<char>(u);
    }
    return slug;
}

// The first characters of a text, upper-cased; never cuts a multi-byte character.
QByteArray initials(const QByteArray& utf8, int count) {
    return QString::fromUtf8(utf8).left(count).toUpper().toUtf8();
}

QByteArray fill(const char* pattern, const QByteArray& first, const QByteArray& second = {}) {
    QByteArray text(pattern);
    text.replace("%1", first);
    text.replace("%2", second);
    return text;
}

using Choices = std::span<const Choice>;

struct Person {
    QByteArray firstName;
    QByteArray lastName;
    QByteArray nameAddition; // null when there is none
    bool female = false;
};

struct Contacts {
    QByteArray type1;
    QByteArray tel1;
    QByteArray type2;
    QByteArray tel2;
    QByteArray telefax;
    QByteArray email;
};

struct Address {
    qint64 puId = 0;
    QByteArray type;
    QByteArray anrede;
    QByteArray name1;
    QByteArray name2;
    QByteArray name3;
    QByteArray street;
    const Place* place = nullptr;
    QByteArray lkz;
    QByteArray staat;
    Contacts contacts;
    QByteArray www;
};

struct ClassInfo {
    qint64 klId = 0;
    QByteArray name;
    QByteArray jahrgang; // null: NULL
    int age = 0;         // usual age of its students on the reference day
    int level = 0;       // general school: index of the level; vocational: year in the programme
    int parallel = 0;
    const Programme* programme = nullptr;
};

struct StaffMember {
    qint64 leId;
    qint64 lsId;
};

struct SchoolInfo {
    qint64 scId = 0;
    bool vocational = false;
    const Place* place = nullptr;
    int students = 0;
    std::vector<ClassInfo> classes;
    ClassInfo leavers;
    ClassInfo newcomers;
    std::vector<StaffMember> staff;
};

// Levels of the general school: class name prefix, year group, usual age.
struct Level {
    const char* prefix;
    const char* jahrgang;
    int age;
};
const Level GeneralLevels[] = {{"5", "5", 10},   {"6", "6", 11},   {"7", "7", 12},
                               {"8", "8", 13},   {"9", "9", 14},   {"10", "10", 15},
                               {"E1", "E1", 16}, {"J1", "12", 17}, {"J2", "13", 18}};
constexpr int GeneralLevelCount = static_cast<int>(std::size(GeneralLevels));

const char* const GeneralSchoolNames[] = {"Gymnasium am Neckarufer", "Schloßgymnasium",
                                          "Gymnasium an der Weinsteige", "Gymnasium am Mühlbach"};
const char* const VocationalSchoolNames[] = {"Gewerbliche und Hauswirtschaftliche Schule",
                                             "Kaufmännische Schule",
                                             "Berufliches Schulzentrum Nord", "Technische Schule"};
const char* const LessonSubjects[] = {"D",   "M",   "E",   "F",   "PH",  "CH",  "BIO", "G",
                                      "EK",  "GK",  "WI",  "INF", "SPO", "MU",  "BK",  "REV",
                                      "RRK", "ETH", "BWL", "TM",  "ELT", "KFZ", "L",   "SPA"};
const char* const Magazines[] = {"Technik heute", "Lernwelt Chemie", "Schulpraxis Deutsch",
                                 "Neckar-Rundschau Schulausgabe", "Geschichte erleben"};
const char* const AudioVisual[] = {"Film: Die Alb im Wandel der Jahreszeiten",
                                   "Hörbuch: Sagen aus Württemberg", "Lernsoftware Bruchrechnen",
                                   "Dokumentation: Wasser ist Leben", "Hörspiel: Der Fährmann"};

// The sex field of students and teachers alike.
const Choice Male[] = {{"M", 95}, {"m", 3}, {nullptr, 2}};
const Choice Female[] = {{"W", 95}, {"w", 3}, {nullptr, 2}};
const Choice MinorFamilyStatus[] = {{nullptr, 85}, {"LE", 15}};
const Choice AdultFamilyStatus[] = {{"LE", 70}, {"VH", 8}, {nullptr, 17}, {"LP", 1},
                                    {"UN", 1},  {"GS", 1}, {"VW", 1},     {"LE ", 1}};
const Choice MinorGuardian[] = {{"E", 55}, {"M", 15}, {"V", 5},      {"VO", 2}, {"PF", 1}, {"H", 1},
                                {"B", 1},  {"VW", 1}, {nullptr, 15}, {"", 2},   {"S", 2}};
const Choice AdultGuardian[] = {{nullptr, 60}, {"S", 25}, {"E", 10}, {"", 5}};
const Choice CurrentFlag[] = {{"J", 955}, {"j", 12}, {nullptr, 10}, {"", 5}, {"N", 18}};
const Choice GeneralLanguage1[] = {{"E", 93}, {"F", 5}, {"Englisch", 1}, {"e", 1}};
const Choice GeneralLanguage2[] = {{"F", 45}, {"L", 35}, {"SPA", 5}, {nullptr, 10}, {"", 5}};
const Choice GeneralLanguage3[] = {{"SPA", 40}, {"I", 20}, {"RU", 15}, {"L", 15}, {"GR-A", 10}};
const Choice Resettler[] = {{"AB", 15}, {"as", 3}, {"", 40}, {nullptr, 942}};
const Choice LeavingQualification[] = {{"HS", 25},  {"RS", 30}, {"FHR", 15},
                                       {"AHR", 15}, {"OA", 5},  {nullptr, 10}};
const Choice EarlierQualification[] = {
    {"RS", 40}, {"HS", 30}, {"FHR", 5}, {"OA", 5}, {nullptr, 20}};
const Choice OtherInfo[] = {{"FOERDER", 50}, {"ATTEST", 25}, {"FAHRSCHUELER", 25}};
const Choice MotherAnrede[] = {{"F", 60},    {"HF", 12}, {"ZF", 12}, {"FA", 4},
                               {nullptr, 8}, {"", 4},    {"M", 2}};
const Choice FatherAnrede[] = {{"H", 65},  {"ZH", 15}, {"HF", 3},
                               {"Hr.", 3}, {"FA", 4},  {nullptr, 10}};
const Choice OtherAnrede[] = {{"FA", 30}, {"ZF", 20}, {"ZH", 20}, {"DR", 5}, {nullptr, 25}};
const Choice MainAnrede[] = {{nullptr, 50}, {"FA", 30}, {"", 5}, {"H", 8}, {"F", 7}};
const Choice HomeLkz[] = {{"D", 70}, {nullptr, 25}, {"", 3}, {"BRD", 2}};
const Choice CompanyLkz[] = {{"D", 75},          {nullptr, 12}, {"000", 3},
                             {"Deutschland", 4}, {"", 3},       {"BRD", 3}};
const Choice TeacherStaat[] = {{"000", 85}, {"Deutschland", 6}, {nullptr, 4}, {"163", 2},
                               {"151", 1},  {"137", 1},         {"134", 1}};
const Choice TeacherReligion[] = {{"RK", 35}, {"EV", 40}, {"OA", 10},  {"", 3},
                                  {"ISL", 2}, {"ALE", 1}, {nullptr, 9}};
const Choice TeacherFamilyStatus[] = {{"VH", 50}, {"LE", 25}, {"GS", 8},    {"LP", 3},
                                      {"UN", 2},  {"VW", 2},  {nullptr, 10}};
const Choice LegalRelationship[] = {{"L", 55}, {"P", 10}, {"W", 6},    {"A", 20},
                                    {"AZ", 3}, {"", 1},   {nullptr, 5}};
const Choice EntryKind[] = {{"NE", 50}, {"VS", 30}, {"AB", 8}, {"WE", 4}, {nullptr, 8}};
const Choice ExitKind[] = {{"RU", 50}, {"VS", 30}, {"EZ", 20}};
const Choice LendingStatus[] = {{"", 30}, {nullptr, 30}, {"A", 20}, {"V", 15}, {"G", 3}, {"R", 2}};
const Choice MediumGroup[] = {{"SB", 60}, {"LEX", 10}, {"SACH", 30}};
const Choice StoryGroup[] = {{"BEL", 70}, {"JUG", 30}};
const Choice StorySubtitle[] = {
    {"Roman", 30}, {"Erzählung", 20}, {"Jugendroman", 20}, {"Band 2", 5}, {nullptr, 125}};
const Choice Edition[] = {{nullptr, 50},
                          {"2. Auflage", 20},
                          {"Neubearbeitung", 10},
                          {"3., überarb. Auflage", 10},
                          {"Sonderausgabe", 10}};

// The ISBN-13 check digit over the first twelve digits.
char isbnCheckDigit(const QByteArray& digits) {
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The ISSN check character over the first seven digits.
char issnCheckDigit(const QByteArray& digits) {
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (digits[i] - '0') * (8 - i);
    const int check = (11 - sum % 11) % 11;
    return check == 10 ? 'X' : static_cast<char>('0' + check);
}

class Generator {
public:
    Generator(const DemoOptions& options, ScriptOutput& output);
    void run();

private:
    // Building blocks.
    QByteArray digits(int count);
    QByteArray streetLine();
    QByteArray landline(const Place& place);
    QByteArray businessPhone(const Place& place);
    QByteArray faxNumber(const Place& place);
    QByteArray mobile();
    QByteArray mailAddress(const Person& person);
    QByteArray contactValue(const QByteArray& type, int slot, const Person& person,
                            const Place& place);
    Contacts contacts(const Person& person, const Place& place, int faxPercent, int mailPercent);
    const Origin& origin();
    Person person(const Origin& origin, bool female, bool child, const Surname* family);
    const Place& homePlace();
    QDate birthDate(int age);
    qint64 writeAddress(const Address& address);

    // The parts of the database, in the order in which they are written.
    void writeKeys();
    void writeSchools();
    void writeCompanies();
    void writeTeachers();
    void writeClasses();
    void writeStudent(int index);
    void writeRelatedPersons(qint64 puId, const Person& student, const Surname& family,
                             const Origin& origin, const Address& home, bool adult);
    void writeMedia();

    void addClass(SchoolInfo& school, ClassInfo info, const QByteArray& description,
                  const QByteArray& year);

    DemoOptions options_;
    Random random_;
    ScriptOutput& output_;

    InsertBatch schluessel_;
    InsertBatch schule_;
    InsertBatch adresse_;
    InsertBatch betrieb_;
    InsertBatch lehrer_;
    InsertBatch lehrSc_;
    InsertBatch klasse_;
    InsertBatch klLs_;
    InsertBatch unterricht_;
    InsertBatch schueler_;
    InsertBatch schueSj_;
    InsertBatch schueSc_;
    InsertBatch schuelerInfo_;
    InsertBatch pjBt_;
    InsertBatch artikel_;
    InsertBatch artikelInfo_;

    qint64 nextAdId_ = AdIdBase + 1;
    qint64 nextPjId_ = PjIdBase + 1;
    qint64 nextKlId_ = KlIdBase + 1;
    qint64 nextLeId_ = LeIdBase + 1;
    qint64 nextLsId_ = LsIdBase + 1;
    qint64 nextUnId_ = UnIdBase + 1;

    std::vector<SchoolInfo> schools_;
    std::vector<qint64> neighbourIds_;
    std::vector<qint64> trainingCompanies_;
    std::vector<qint64> publishers_;
    int authorCount_ = 0;
    int mediaCount_ = 0;
};

Generator::Generator(const DemoOptions& options, ScriptOutput& output)
    : options_(options), random_(options.seed), output_(output),
      schluessel_(output, options.dialect, "schluessel",
                  {"kennzeichen", "wert", "aufloesung", "km_kuerzel"}),
      schule_(output, options.dialect, "schule",
              {"sc_id", "schul_nr", "amtl_bez_1", "amtl_bez_2", "kurz_bez", "s_schulart",
               "id_hauptadresse"}),
      adresse_(output, options.dialect, "adresse",
               {"ad_id",    "pu_id",       "s_typ_adr",   "s_anrede", "name_1",      "name_2",
                "name_3",   "strasse",     "plz",         "ort",      "orts_teil",   "lkz",
                "s_gem_kz", "s_staat_adr", "s_typ_tel_1", "tel_1",    "s_typ_tel_2", "tel_2",
                "telefax",  "email",       "www"}),
      betrieb_(output, options.dialect, "betrieb",
               {"bt_id", "id_hauptadresse", "name_1", "name_2", "s_betriebsart", "s_kammer"}),
      lehrer_(output, options.dialect, "lehrer",
              {"le_id", "id_stammschule", "id_hauptadresse", "le_kuerzel", "s_anrede", "name_1",
               "name_2", "name_3", "s_geschl", "dat_geburt", "gebname", "gebort_lkrs", "s_staat",
               "s_bekennt", "s_famstand", "dienstbezeichnung", "s_rechtsverhaeltnis", "personalnr",
               "personenkennzahl_kumi"}),
      lehrSc_(output, options.dialect, "lehr_sc",
              {"ls_id", "le_id", "sc_id", "dat_eintritt", "s_eintritts_art", "dat_austritt",
               "s_austritts_art"}),
      klasse_(output, options.dialect, "klasse",
              {"kl_id", "sc_id", "klasse", "bezeichnung", "jahrgang", "schul_jahr"}),
      klLs_(output, options.dialect, "kl_ls", {"kl_id", "ls_id", "s_typ_kl_ls"}),
      unterricht_(output, options.dialect, "unterricht",
                  {"un_id", "ls_id", "le_id", "kl_id", "s_fach", "wochenstunden"}),
      schueler_(output, options.dialect, "schueler",
                {"pu_id",           "akt_sc_id",       "akt_kl_id", "akt_pj_id",   "akt_klasse",
                 "id_hauptadresse", "s_anrede",        "name_1",    "name_2",      "name_3",
                 "s_geschl",        "dat_geburt",      "gebname",   "gebort_lkrs", "s_geburts_land",
                 "s_staat",         "s_muttersprache", "s_bekennt", "s_famstand",  "s_erzb_1_art"}),
      schueSj_(output, options.dialect, "schue_sj",
               {"pj_id", "pu_id", "sc_id", "kl_id", "klasse", "vorgang_schuljahr", "vorgang_lfd",
                "vorgang_akt_satz_jn", "s_fremdsprache_1", "s_fremdsprache_2", "s_fremdsprache_3",
                "s_berufs_nr", "s_berufsfeld"}),
      schueSc_(
          output, options.dialect, "schue_sc",
          {"pu_id", "sc_id", "dat_eintritt", "dat_austritt", "s_schulabschluss", "s_aussiedler"}),
      schuelerInfo_(output, options.dialect, "schueler_info",
                    {"pu_id", "info_gruppe", "s_typ_puin", "bemerkung"}),
      pjBt_(output, options.dialect, "pj_bt", {"pj_id", "bt_id", "dat_von", "dat_bis"}),
      artikel_(output, options.dialect, "artikel",
               {"ar_id",       "artikelnummer", "titel",
                "unter_titel", "s_typ_medien",  "s_art_gruppe_1",
                "id_verlag",   "signatur",      "copyright",
                "isbn_nummer", "issn_nummer",   "jahr_erstauflage",
                "seitenzahl",  "serie",         "band",
                "heft",        "ausgabe",       "buch_kurzbeschreibung",
                "buch_inhalt", "s_leihstatus"}),
      artikelInfo_(output, options.dialect, "artikel_info",
                   {"ar_id", "info_gruppe", "s_typ_arin"}) {
    const int students = options_.students;
    mediaCount_ = std::max(120, students / 3);
    authorCount_ = std::max(40, mediaCount_ / 10);
}

void Generator::run() {
    writeKeys();
    writeSchools();
    writeCompanies();
    writeTeachers();
    writeClasses();
    for (int i = 0; i < options_.students; ++i)
        writeStudent(i);
    writeMedia();
    for (InsertBatch* batch : {&schluessel_, &schule_, &adresse_, &betrieb_, &lehrer_, &lehrSc_,
                               &klasse_, &klLs_, &unterricht_, &schueler_, &schueSj_, &schueSc_,
                               &schuelerInfo_, &pjBt_, &artikel_, &artikelInfo_})
        batch->flush();
}

// --- Building blocks -----------------------------------------------------------------------------

QByteArray Generator::digits(int count) {
    QByteArray text;
    text += static_cast<char>('1' + random_.below(9));
    for (int i = 1; i < count; ++i)
        text += static_cast<char>('0' + random_.below(10));
    return text;
}

QByteArray Generator::streetLine() {
    const QByteArray street = random_.pick(streets());
    const int roll = random_.below(100);
    if (roll < 2)
        return street;
    QByteArray line = street + ' ' + number(random_.between(1, 120));
    if (roll < 12)
        line += static_cast<char>('a' + random_.below(4));
    else if (roll < 15)
        line += "/1";
    else if (roll < 17)
        line += '-' + number(line.mid(street.size() + 1).toInt() + 2);
    return line;
}

QByteArray Generator::landline(const Place& place) {
    const QByteArray area = place.vorwahl;
    const QByteArray subscriber =
        digits(area.size() <= 4 ? random_.between(6, 7) : random_.between(5, 6));
    if (area.startsWith('+'))
        return area + ' ' + subscriber;
    const int roll = random_.below(100);
    if (roll < 60)
        return area + ' ' + subscriber;
    if (roll < 85)
        return area + '/' + subscriber;
    if (roll < 90)
        return area + '-' + subscriber;
    return "+49 " + area.mid(1) + ' ' + subscriber;
}

QByteArray Generator::businessPhone(const Place& place) {
    const QByteArray area = place.vorwahl;
    const QByteArray subscriber = digits(random_.between(4, 6));
    return area + ' ' + subscriber + '-' + digits(random_.between(2, 3));
}

QByteArray Generator::faxNumber(const Place& place) {
    const QByteArray area = place.vorwahl;
    return area + ' ' + digits(random_.between(5, 6)) + "-99";
}

QByteArray Generator::mobile() {
    const QByteArray prefix = random_.pick(mobilePrefixes());
    const QByteArray subscriber = digits(random_.between(7, 8));
    const int roll = random_.below(100);
    if (roll < 55)
        return prefix + ' ' + subscriber;
    if (roll < 80)
        return prefix + '/' + subscriber;
    if (roll < 90)
        return prefix + '-' + subscriber;
    return "+49 " + prefix.mid(1) + ' ' + subscriber;
}

QByteArray Generator::mailAddress(const Person& person) {
    const QByteArray first = asciiSlug(person.firstName);
    const QByteArray last = asciiSlug(person.lastName);
    QByteArray local;
    switch (random_.below(5)) {
    case 0:
        local = first + '.' + last;
        break;
    case 1:
        local = first.left(1) + '.' + last;
        break;
    case 2:
        local = last + '.' + first;
        break;
    case 3:
        local = first + number(random_.between(1, 99));
        break;
    default:
        local = last + number(random_.between(1970, 2012));
        break;
    }
    QByteArray address = local + '@' + random_.pick(mailDomains());
    if (random_.percent(3) && !address.isEmpty())
        address[0] = static_cast<char>(address[0] - 'a' + 'A');
    return address;
}

// The number in a contact slot, fitting its type. A slot without a type holds a telephone
// number in slot 1 and a mobile number in slot 2, as the database's users keep it.
QByteArray Generator::contactValue(const QByteArray& type, int slot, const Person& person,
                                   const Place& place) {
    if (random_.percent(1))
        return {};
    if (type.isEmpty())
        return slot == 1 ? landline(place) : mobile();
    if (type.contains("EMAIL"))
        return mailAddress(person);
    if (type.toUpper().startsWith("HANDY") || type == "MOBIL")
        return mobile();
    if (type.startsWith("FAX"))
        return faxNumber(place);
    if (type == "TELD" || type == "TELPD" || type == "G")
        return businessPhone(place);
    return landline(place);
}

Contacts Generator::contacts(const Person& person, const Place& place, int faxPercent,
                             int mailPercent) {
    Contacts result;
    if (!random_.percent(8)) {
        int total = 0;
        for (const ContactPattern& pattern : contactPatterns())
            total += pattern.weight;
        int roll = random_.below(total);
        const ContactPattern* chosen = &contactPatterns().back();
        for (const ContactPattern& pattern : contactPatterns()) {
            if (roll < pattern.weight) {
                chosen = &pattern;
                break;
            }
            roll -= pattern.weight;
        }
        result.type1 = chosen->type1;
        result.type2 = chosen->type2;
        result.tel1 = contactValue(result.type1, 1, person, place);
        if (chosen->type2 != nullptr || random_.percent(85))
            result.tel2 = contactValue(result.type2, 2, person, place);
    }
    if (random_.percent(faxPercent))
        result.telefax = faxNumber(place);
    if (random_.percent(mailPercent))
        result.email = mailAddress(person);
    return result;
}

const Origin& Generator::origin() {
    int total = 0;
    for (const Origin& candidate : origins())
        total += candidate.weight;
    int roll = random_.below(total);
    for (const Origin& candidate : origins()) {
        if (roll < candidate.weight)
            return candidate;
        roll -= candidate.weight;
    }
    return origins().front();
}

Person Generator::person(const Origin& origin, bool female, bool child, const Surname* family) {
    Person result;
    result.female = female;
    const std::span<const char* const> firstNames =
        child ? (female ? origin.girls : origin.boys) : (female ? origin.women : origin.men);
    result.firstName = random_.pick(firstNames);
    const Surname& surname = family != nullptr ? *family : random_.pick(origin.surnames);
    result.lastName = female ? surname.female : surname.male;
    if (&origin == &germanOrigin() && random_.perMille(15))
        result.nameAddition = random_.pick(nameAdditions());
    return result;
}

const Place& Generator::homePlace() {
    if (random_.percent(3))
        return random_.pick(foreignPlaces());
    return random_.pick(homePlaces());
}

QDate Generator::birthDate(int age) {
    return QDate(CurrentYear - age - 1, referenceDay().month(), referenceDay().day() + 1)
        .addDays(random_.below(365));
}

qint64 Generator::writeAddress(const Address& address) {
    const qint64 adId = nextAdId_++;
    const Place& place = *address.place;
    const Contacts& c = address.contacts;
    adresse_.row()
        .integer(adId)
        .id(address.puId)
        .text(address.type)
        .text(address.anrede)
        .text(address.name1)
        .text(address.name2)
        .text(address.name3)
        .text(address.street)
        .text(place.plz)
        .text(place.ort)
        .text(place.ortsTeil)
        .text(address.lkz)
        .text(place.gemKz)
        .text(address.staat)
        .text(c.type1)
        .text(c.tel1)
        .text(c.type2)
        .text(c.tel2)
        .text(c.telefax)
        .text(c.email)
        .text(address.www);
    return adId;
}

// --- Keys ----------------------------------------------------------------------------------------

void Generator::writeKeys() {
    for (const KeyRow& key : fixedKeys())
        schluessel_.row()
            .text(key.kennzeichen)
            .text(key.wert)
            .text(key.aufloesung)
            .text(key.kuerzel);
    for (const Occupation& occupation : occupations())
        schluessel_.row()
            .text("BERUFS-NR")
            .text(occupation.number)
            .text(occupation.name)
            .text(QByteArray(occupation.number).left(3));
    for (const OccupationalField& field : occupationalFields())
        schluessel_.row().text("BERUFSFELD").text(field.key).text(field.name).text(field.key);
    for (const OfficialTitle& title : officialTitles()) {
        if (!title.keyRow)
            continue;
        schluessel_.row().text("AMTSBEZ").text(title.male).text(title.male).text(title.maleShort);
        schluessel_.row()
            .text("AMTSBEZ")
            .text(title.female)
            .text(title.female)
            .text(title.femaleShort);
    }
    for (int i = 1; i <= authorCount_; ++i) {
        const Origin& from = random_.percent(85) ? germanOrigin() : origin();
        const Person author = person(from, random_.percent(45), false, nullptr);
        QByteArray name = author.lastName + ", " + author.firstName;
        if (!author.nameAddition.isNull())
            name += ' ' + author.nameAddition;
        schluessel_.row()
            .text("AUTOR")
            .text("AU" + number(i).rightJustified(5, '0'))
            .text(name)
            .null();
    }
}

// --- Schools -------------------------------------------------------------------------------------

void Generator::writeSchools() {
    const std::span<const Place> places = homePlaces();
    for (int k = 0; k < options_.schools; ++k) {
        SchoolInfo school;
        school.scId = k + 1;
        school.vocational = k % 2 == 1;
        school.place = &places[static_cast<std::size_t>(k * 5) % places.size()];
        school.students = options_.students / options_.schools +
                          (k < options_.students % options_.schools ? 1 : 0);
        const QByteArray name = school.vocational ? random_.pick(VocationalSchoolNames)
                                                  : random_.pick(GeneralSchoolNames);
        Address address;
        address.type = "SCH";
        address.name1 = name;
        address.street = streetLine();
        address.place = school.place;
        address.lkz = "D";
        const QByteArray schulNr = "04" + number(random_.between(100000, 999999));
        address.contacts.type1 = "G";
        address.contacts.tel1 = businessPhone(*school.place);
        address.contacts.telefax = faxNumber(*school.place);
        address.contacts.email = "poststelle@" + schulNr + ".schule.example";
        address.www = "www." + asciiSlug(name) + ".schule.example";
        const qint64 adId = writeAddress(address);
        schule_.row()
            .integer(school.scId)
            .text(schulNr)
            .text(name)
            .text(school.place->ort)
            .text((school.vocational ? "BSZ-" : "GYM-") + number(school.scId))
            .text(school.vocational ? "BS" : "GY")
            .integer(adId);
        schools_.push_back(std::move(school));
    }

    const int neighbours = std::min(40, 6 + options_.students / 20000);
    for (int k = 0; k < neighbours; ++k) {
        const qint64 scId = options_.schools + k + 1;
        neighbourIds_.push_back(scId);
        const SchoolKind& kind = random_.pick(neighbourKinds());
        const Place& place = random_.pick(places);
        const QByteArray town = place.ortsTeil != nullptr && random_.percent(50)
                                    ? QByteArray(place.ortsTeil)
                                    : QByteArray(place.ort);
        const QByteArray name = fill(kind.pattern, town);
        const QByteArray schulNr = "04" + number(random_.between(100000, 999999));
        qint64 adId = 0;
        // One school has lost its address, one has no contact data at all.
        if (k != 2) {
            Address address;
            address.type = "SCH";
            address.name1 = name;
            address.street = streetLine();
            address.place = &place;
            address.lkz = random_.percent(80) ? "D" : nullptr;
            if (k != 4) {
                if (random_.percent(90)) {
                    address.contacts.type1 = "G";
                    address.contacts.tel1 = businessPhone(place);
                }
                if (random_.percent(70))
                    address.contacts.telefax = faxNumber(place);
                if (random_.percent(80))
                    address.contacts.email = "poststelle@" + schulNr + ".schule.example";
            }
            adId = writeAddress(address);
        }
        const int roll = random_.below(10);
        const QByteArray second = roll < 5   ? QByteArray(place.ort)
                                  : roll < 8 ? QByteArray()
                                             : "Außenstelle " + town;
        schule_.row()
            .integer(scId)
            .text(schulNr)
            .text(name)
            .text(second)
            .null()
            .text(kind.schulart)
            .id(adId);
    }
}

// --- Companies -----------------------------------------------------------------------------------

void Generator::writeCompanies() {
    const int companies = std::max(15, options_.students / 20);
    for (int i = 0; i < companies; ++i) {
        const qint64 btId = BtIdBase + 1 + static_cast<qint64>(trainingCompanies_.size());
        const Trade& trade = random_.pick(trades());
        const Place& place =
            random_.percent(95) ? random_.pick(homePlaces()) : random_.pick(foreignPlaces());
        const Origin& ownerOrigin = random_.percent(85) ? germanOrigin() : origin();
        const Person owner = person(ownerOrigin, random_.percent(30), false, nullptr);
        QByteArray name = QByteArray(trade.name) + ' ';
        name += trade.withOwnerName ? owner.lastName : QByteArray(place.ort);
        const QByteArray legal = random_.pick(legalForms());
        if (trade.withOwnerName && !legal.isEmpty())
            name += ' ' + legal;
        QByteArray name2;
        switch (random_.below(8)) {
        case 0:
            name2 = "Niederlassung " + QByteArray(place.ort);
            break;
        case 1:
            name2 = "Inh. " + owner.firstName + ' ' + owner.lastName;
            break;
        case 2:
            name2 = "Ausbildungsleitung";
            break;
        default:
            break;
        }
        const QByteArray slug =
            asciiSlug(QByteArray(trade.name) + '-' +
                      (trade.withOwnerName ? owner.lastName : QByteArray(place.ort)));
        Address address;
        address.type = "BT";
        address.name1 = name;
        address.street = random_.percent(4) ? "Postfach " + digits(4) : streetLine();
        address.place = &place;
        address.lkz = place.gemKz != nullptr ? QByteArray(choose(random_, CompanyLkz))
                                             : QByteArray(place.lkz);
        address.contacts.type1 = "G";
        address.contacts.tel1 = businessPhone(place);
        if (random_.percent(30)) {
            address.contacts.type2 = "HANDY";
            address.contacts.tel2 = mobile();
        }
        if (random_.percent(70))
            address.contacts.telefax = faxNumber(place);
        if (random_.percent(75))
            address.contacts.email =
                (random_.percent(50) ? "info@" : "ausbildung@") + slug + ".example";
        if (i == 0)
            address.www = "www.example.org/~" + slug;
        else if (random_.percent(55))
            address.www = (random_.percent(80) ? "www." : "https://") + slug + ".example";
        const qint64 adId = writeAddress(address);

        const int roll = random_.below(100);
        const QByteArray chamber = roll < 80   ? QByteArray(trade.chamber)
                                   : roll < 88 ? QByteArray()
                                   : roll < 92 ? QByteArray("")
                                   : roll < 96 ? number(random_.between(1, 40))
                                               : QByteArray(random_.percent(50) ? "IHK" : "HWK");
        betrieb_.row().integer(btId).integer(adId).text(name).text(name2).text("A").text(chamber);
        trainingCompanies_.push_back(btId);
    }

    const std::span<const char* const> names = publisherNames();
    const int publishers = std::max(6, std::min(40, options_.students / 5000));
    for (int i = 0; i < publishers; ++i) {
        const qint64 btId = BtIdBase + 1 + static_cast<qint64>(trainingCompanies_.size()) + i;
        const Place& place =
            publisherPlaces()[static_cast<std::size_t>(i) % publisherPlaces().size()];
        QByteArray name = names[static_cast<std::size_t>(i) % names.size()];
        if (static_cast<std::size_t>(i) >= names.size())
            name += ' ' + QByteArray(place.ort);
        qint64 adId = 0;
        // The last publisher's address is unknown.
        if (i + 1 < publishers) {
            Address address;
            address.type = "BT";
            address.name1 = name;
            address.street = streetLine();
            address.place = &place;
            address.lkz = place.lkz;
            address.contacts.type1 = "G";
            address.contacts.tel1 = businessPhone(place);
            address.contacts.telefax = faxNumber(place);
            address.contacts.email = "vertrieb@" + asciiSlug(name) + ".example";
            address.www = "www." + asciiSlug(name) + ".example";
            adId = writeAddress(address);
        }
        betrieb_.row()
            .integer(btId)
            .id(adId)
            .text(name)
            .text(random_.percent(30) ? QByteArray("Schulbuchabteilung") : QByteArray())
            .text("V")
            .null();
        publishers_.push_back(btId);
    }
}

// --- Teachers ------------------------------------------------------------------------------------

void Generator::writeTeachers() {
    QSet<QString> abbreviations;
    const Origin* teacherOrigins[] = {&origins()[1], &origins()[2], &origins()[4], &origins()[9]};
    for (SchoolInfo& school : schools_) {
        const int count = std::max(10, school.students / 14 + 4);
        for (int t = 0; t < count; ++t) {
            const qint64 leId = nextLeId_++;
            const Origin& from =
                random_.percent(90) ? germanOrigin() : *random_.pick(teacherOrigins);
            const bool female = random_.percent(60);
            const Person teacher = person(from, female, false, nullptr);
            const int age = random_.between(26, 64);
            const QDate birth = birthDate(age);

            // Abbreviation: the first letters of the surname, longer or numbered when taken.
            QByteArray abbreviation;
            const int roll = random_.below(100);
            if (roll >= 4) {
                const QString surname = QString::fromUtf8(teacher.lastName);
                QString candidate = surname.left(3);
                for (int extra = 4; abbreviations.contains(candidate.toUpper()); ++extra)
                    candidate = extra <= surname.size() ? surname.left(extra)
                                                        : surname.left(3) + QString::number(extra);
                abbreviations.insert(candidate.toUpper());
                abbreviation = candidate.toUtf8();
            } else if (roll == 3) {
                abbreviation = "";
            }

            Address address;
            address.type = "LE";
            address.anrede = female ? "F" : "H";
            address.name1 = teacher.lastName;
            address.name2 = teacher.firstName;
            const Place& place = homePlace();
            address.street = streetLine();
            address.place = &place;
            address.lkz = place.gemKz != nullptr ? QByteArray(choose(random_, HomeLkz))
                                                 : QByteArray(place.lkz);
            address.contacts.tel1 = random_.percent(85) ? landline(place) : QByteArray();
            address.contacts.tel2 = random_.percent(20) ? businessPhone(place) : QByteArray();
            address.contacts.telefax = random_.percent(60) ? mobile() : QByteArray();
            address.contacts.email = random_.percent(75) ? mailAddress(teacher) : QByteArray();
            const qint64 adId = writeAddress(address);

            const OfficialTitle* title = &officialTitles().front();
            {
                int total = 0;
                for (const OfficialTitle& candidate : officialTitles())
                    total +=
                        school.vocational ? candidate.weightVocational : candidate.weightGeneral;
                int pick = random_.below(total);
                for (const OfficialTitle& candidate : officialTitles()) {
                    const int weight =
                        school.vocational ? candidate.weightVocational : candidate.weightGeneral;
                    if (pick < weight) {
                        title = &candidate;
                        break;
                    }
                    pick -= weight;
                }
            }
            const QByteArray officialTitle = random_.percent(6)
                                                 ? QByteArray()
                                                 : QByteArray(female ? title->female : title->male);

            QByteArray birthName;
            if ((female && random_.percent(30)) || random_.percent(2))
                birthName = random_.pick(from.surnames).female;
            const QByteArray personnelNumber = random_.percent(95) ? "0" + digits(7) : QByteArray();
            const QByteArray personalCode =
                random_.percent(70) ? birth.toString(QStringLiteral("ddMMyy")).toLatin1() +
                                          initials(teacher.lastName, 1) + digits(3)
                                    : QByteArray();
            const QByteArray birthplace = random_.percent(90)
                                              ? QByteArray(random_.pick(homePlaces()).ort)
                                              : QByteArray(random_.pick(from.birthplaces));

            lehrer_.row()
                .integer(leId)
                .integer(school.scId)
                .integer(adId)
                .text(abbreviation)
                .text(female ? "F" : "H")
                .text(teacher.lastName)
                .text(teacher.firstName)
                .text(teacher.nameAddition)
                .text(choose(random_, female ? Female : Male))
                .date(birth)
                .text(birthName)
                .text(birthplace)
                .text(choose(random_, TeacherStaat))
                .text(choose(random_, TeacherReligion))
                .text(choose(random_, TeacherFamilyStatus))
                .text(officialTitle)
                .text(choose(random_, LegalRelationship))
                .text(personnelNumber)
                .text(personalCode);

            // Time at the home school; some teachers also teach at another school, a few have
            // no record at all.
            const int firstYear = std::max(1985, CurrentYear - random_.between(0, age - 26));
            const auto writeSchoolTime = [&](SchoolInfo& at, bool retired) {
                const qint64 lsId = nextLsId_++;
                const QDate entry(firstYear, random_.percent(80) ? 8 : 2, 1);
                QDate exit;
                const char* exitKind = nullptr;
                if (retired) {
                    exit = QDate(CurrentYear + random_.between(-1, 1), 7, 31);
                    exitKind = choose(random_, ExitKind);
                }
                lehrSc_.row()
                    .integer(lsId)
                    .integer(leId)
                    .integer(at.scId)
                    .date(entry)
                    .text(choose(random_, EntryKind))
                    .date(exit)
                    .text(exitKind);
                if (!retired)
                    at.staff.push_back({leId, lsId});
            };
            if (t == 0 || random_.percent(95))
                writeSchoolTime(school, t != 0 && random_.percent(5));
            if (schools_.size() > 1 && random_.percent(10)) {
                SchoolInfo& other = schools_[static_cast<std::size_t>(
                    random_.below(static_cast<int>(schools_.size())))];
                if (&other != &school)
                    writeSchoolTime(other, false);
            }
        }
    }
}

// --- Classes -------------------------------------------------------------------------------------

void Generator::addClass(SchoolInfo& school, ClassInfo info, const QByteArray& description,
                         const QByteArray& year) {
    klasse_.row()
        .integer(info.klId)
        .integer(school.scId)
        .text(info.name)
        .text(description)
        .text(info.jahrgang)
        .text(year);
}

void Generator::writeClasses() {
    const QByteArray current = schoolYear(CurrentYear);
    const QByteArray previous = schoolYear(CurrentYear - 1);
    for (SchoolInfo& school : schools_) {
        // Regular classes: about 24 students each, every level or programme at least once.
        const int wanted =
            std::max(school.vocational ? 12 : GeneralLevelCount, (school.students + 23) / 24);
        std::vector<int> parallels(32, 0);
        std::vector<std::vector<int>> programmeParallels(programmes().size());
        for (int i = 0; i < wanted; ++i) {
            ClassInfo info;
            info.klId = nextKlId_++;
            QByteArray description;
            if (!school.vocational) {
                info.level = i % GeneralLevelCount;
                info.parallel = parallels[static_cast<std::size_t>(info.level)]++;
                const Level& level = GeneralLevels[info.level];
                info.name = level.prefix + parallelSuffix(info.parallel);
                info.jahrgang = level.jahrgang;
                info.age = level.age;
                description = "Klasse " + info.name;
            } else {
                // The first classes cover every programme, the rest follow the weights.
                std::size_t index = static_cast<std::size_t>(i);
                if (index >= programmes().size()) {
                    int total = 0;
                    for (const Programme& programme : programmes())
                        total += programme.weight;
                    int roll = random_.below(total);
                    index = 0;
                    while (roll >= programmes()[index].weight)
                        roll -= programmes()[index++].weight;
                }
                const Programme& programme = programmes()[index];
                info.programme = &programme;
                info.level = random_.between(1, programme.years);
                std::vector<int>& counts = programmeParallels[index];
                if (counts.size() < static_cast<std::size_t>(programme.years))
                    counts.resize(static_cast<std::size_t>(programme.years), 0);
                info.parallel = counts[static_cast<std::size_t>(info.level - 1)]++;
                const QByteArray suffix = parallelSuffix(info.parallel);
                if (programme.firstYearGroup == 0) {
                    info.name = programme.prefix + suffix;
                    info.jahrgang = info.parallel % 2 == 0 ? QByteArray() : QByteArray("");
                    info.age = 16;
                } else {
                    const int yearGroup = programme.firstYearGroup + info.level - 1;
                    info.name =
                        QByteArray(programme.prefix) +
                        number(programme.prefix == QByteArrayView("TG_") ? yearGroup : info.level) +
                        suffix;
                    info.jahrgang = number(yearGroup);
                    info.age = programme.occupations.empty() ? yearGroup + 5 : 16 + info.level;
                }
                description = QByteArray(programme.name) + ", " + number(info.level) + ". Jahr";
            }
            addClass(school, info, description, current);
            // Some classes of last year are still on file, under the same name; the year
            // group of the oldest general level changed its scheme since.
            if (random_.percent(10) || (!school.vocational && info.level == 6)) {
                ClassInfo old = info;
                old.klId = nextKlId_++;
                if (!school.vocational && info.level == 6)
                    old.jahrgang = "11";
                addClass(school, old, description, previous);
            }
            school.classes.push_back(info);
        }

        school.leavers.klId = nextKlId_++;
        school.leavers.name = "_Abgänger";
        addClass(school, school.leavers, "Abgänger " + current, current);
        school.newcomers.klId = nextKlId_++;
        school.newcomers.name = "_Neuanmeldungen";
        school.newcomers.jahrgang = "";
        school.newcomers.age = school.vocational ? 16 : 10;
        addClass(school, school.newcomers, "Neuanmeldungen " + schoolYear(CurrentYear + 1),
                 current);
        if (!school.vocational) {
            ClassInfo club;
            club.klId = nextKlId_++;
            club.name = "AG_Theater";
            addClass(school, club, "Arbeitsgemeinschaft Theater", current);
        }

        // Class teachers and deputies from the school's staff, in a shuffled order.
        std::vector<StaffMember> staff = school.staff;
        for (std::size_t i = staff.size(); i > 1; --i)
            std::swap(staff[i - 1],
                      staff[static_cast<std::size_t>(random_.below(static_cast<int>(i)))]);
        if (staff.empty())
            continue;
        const std::size_t size = staff.size();
        for (std::size_t i = 0; i < school.classes.size(); ++i) {
            const ClassInfo& info = school.classes[i];
            const auto link = [&](const StaffMember& member, int type) {
                klLs_.row().integer(info.klId).integer(member.lsId).integer(type);
                unterricht_.row()
                    .integer(nextUnId_++)
                    .integer(member.lsId)
                    .integer(member.leId)
                    .integer(info.klId)
                    .text(random_.pick(LessonSubjects))
                    .text(number(random_.between(2, 5)));
            };
            if (random_.percent(96))
                link(staff[i % size], 0);
            if (random_.percent(2))
                link(staff[(i + 1) % size], 0);
            if (random_.percent(65) && size > 1)
                link(staff[(i + size / 2) % size], 1);
            for (int lesson = 0; lesson < 3; ++lesson) {
                const StaffMember& member =
                    staff[static_cast<std::size_t>(random_.below(static_cast<int>(size)))];
                unterricht_.row()
                    .integer(nextUnId_++)
                    .integer(member.lsId)
                    .integer(member.leId)
                    .integer(info.klId)
                    .text(random_.pick(LessonSubjects))
                    .text(number(random_.between(1, 5)));
            }
        }
    }
}

// --- Students ------------------------------------------------------------------------------------

void Generator::writeRelatedPersons(qint64 puId, const Person& student, const Surname& family,
                                    const Origin& origin, const Address& home, bool adult) {
    const int roll = random_.below(100);
    const int count = adult ? (roll < 45   ? 0
                               : roll < 80 ? 1
                               : roll < 97 ? 2
                                           : 3)
                            : (roll < 6    ? 0
                               : roll < 34 ? 1
                               : roll < 89 ? 2
                                           : 3);
    const bool motherFirst = random_.percent(55);
    for (int i = 0; i < count; ++i) {
        enum class Role { Mother, Father, Other };
        Role role = Role::Other;
        if (i < 2)
            role = (i == 0) == motherFirst ? Role::Mother : Role::Father;
        if (count == 1 && random_.percent(20))
            role = Role::Other;

        Address address;
        address.puId = puId;
        Person relative;
        if (role == Role::Other && random_.percent(25)) {
            // An office acting as guardian.
            const Place& office = random_.pick(homePlaces());
            address.type = "B";
            address.anrede = choose(random_, OtherAnrede);
            address.name1 = "Jugendamt " + QByteArray(office.ort);
            address.street = streetLine();
            address.place = &office;
            address.lkz = "D";
            address.contacts.type1 = "TELD";
            address.contacts.tel1 = businessPhone(office);
            address.contacts.email = random_.percent(50)
                                         ? "jugendamt@" + asciiSlug(office.ort) + ".example"
                                         : QByteArray();
            writeAddress(address);
            continue;
        }
        const bool female = role == Role::Mother || (role == Role::Other && random_.percent(60));
        const bool sameName = role != Role::Other ? random_.percent(85) : random_.percent(40);
        relative = person(origin, female, false, sameName ? &family : nullptr);
        if (!sameName && random_.percent(10))
            relative.lastName = relative.lastName + '-' + student.lastName;
        address.type = role == Role::Mother   ? "M"
                       : role == Role::Father ? "V"
                                              : (random_.percent(50) ? "E" : "B");
        address.anrede = choose(random_, role == Role::Mother   ? Choices(MotherAnrede)
                                         : role == Role::Father ? Choices(FatherAnrede)
                                                                : Choices(OtherAnrede));
        address.name1 = relative.lastName;
        address.name2 = relative.firstName;
        address.name3 = relative.nameAddition;
        // Most relatives live with the student.
        const Place* place = home.place;
        if (random_.percent(75)) {
            address.street = home.street;
        } else {
            place = &homePlace();
            address.street = streetLine();
        }
        address.place = place;
        address.lkz =
            place->gemKz != nullptr ? QByteArray(choose(random_, HomeLkz)) : QByteArray(place->lkz);
        address.staat = choose(random_, origin.addressStaat);
        address.contacts = contacts(relative, *place, 12, 45);
        writeAddress(address);
    }
}

void Generator::writeStudent(int index) {
    SchoolInfo& school = schools_[static_cast<std::size_t>(index) % schools_.size()];
    const qint64 puId = PuIdBase + 1 + index;
    const QByteArray current = schoolYear(CurrentYear);

    enum class Placement { Regular, Leaver, Newcomer, NoClass };
    const int placementRoll = random_.below(1000);
    const Placement placement = placementRoll < 20   ? Placement::Leaver
                                : placementRoll < 30 ? Placement::Newcomer
                                : placementRoll < 45 ? Placement::NoClass
                                                     : Placement::Regular;
    // The class the student sits in (or left, or will join, by age and programme).
    const ClassInfo& seat = school.classes[static_cast<std::size_t>(
        random_.below(static_cast<int>(school.classes.size())))];
    const Programme* programme = placement == Placement::Newcomer ? nullptr : seat.programme;

    const Origin& from = origin();
    const bool female = random_.percent(50);
    const Surname& family = random_.pick(from.surnames);
    const Person student = person(from, female, true, &family);
    int age = placement == Placement::Newcomer ? school.newcomers.age : seat.age;
    if (random_.percent(15))
        ++age;
    if (programme != nullptr && !programme->occupations.empty())
        age += random_.between(0, 3);
    const bool adult = age >= 18;
    const QDate birth = random_.perMille(2) ? QDate() : birthDate(age);
    const bool bornHere = random_.percent(from.bornHerePercent);

    // Main address, then the related persons.
    Address home;
    home.puId = puId;
    home.type = "HA";
    home.anrede = choose(random_, MainAnrede);
    home.name1 = student.lastName;
    home.name2 = student.firstName;
    home.name3 = student.nameAddition;
    home.place = &homePlace();
    home.street = streetLine();
    home.lkz = home.place->gemKz != nullptr ? QByteArray(choose(random_, HomeLkz))
                                            : QByteArray(home.place->lkz);
    home.staat =
        random_.percent(10) ? QByteArray(choose(random_, from.addressStaat)) : QByteArray();
    home.contacts = contacts(student, *home.place, 8, adult ? 40 : 15);
    const qint64 homeId = writeAddress(home);
    writeRelatedPersons(puId, student, family, from, home, adult);

    // Foreign languages and occupation of the pupil-career records.
    QByteArray language1, language2, language3;
    if (programme == nullptr) {
        language1 = choose(random_, GeneralLanguage1);
        const int level = placement == Placement::Newcomer ? 0 : seat.level;
        if (level >= 1)
            language2 =
                language1 == "F" ? QByteArray("E") : QByteArray(choose(random_, GeneralLanguage2));
        if ((level >= 3 && random_.percent(15)) || (level >= 6 && random_.percent(25)))
            language3 = choose(random_, GeneralLanguage3);
    } else {
        language1 = choose(random_, programme->language1);
        language2 = choose(random_, programme->language2);
        if (&from == &origins()[2] && language2.isNull() && random_.percent(20))
            language2 = "RU";
    }
    QByteArray occupationNumber, occupationField;
    if (programme != nullptr && !programme->occupations.empty()) {
        const Occupation& occupation =
            occupations()[static_cast<std::size_t>(random_.pick(programme->occupations))];
        const int roll = random_.below(1000);
        occupationNumber = roll < 20   ? QByteArray(roll < 10 ? "99999" : "12345")
                           : roll < 50 ? QByteArray()
                                       : QByteArray(occupation.number);
        const int fieldRoll = random_.below(100);
        occupationField = fieldRoll < 5    ? QByteArray()
                          : fieldRoll < 10 ? QByteArray("")
                                           : QByteArray(occupation.field);
    }

    // Pupil-career records, oldest first; the last one is the current one.
    struct Record {
        QByteArray klasse;
        qint64 klId = 0;
        QByteArray year;
        QByteArray lfd = "1";
        QByteArray flag = "N";
        bool earlyLevel = false; // before the second foreign language
        bool beforeThird = false;
    };
    std::vector<Record> records;
    const bool noRecords = random_.perMille(3);
    if (!noRecords) {
        int history = 0;
        if (placement != Placement::Newcomer) {
            history = programme == nullptr ? std::min(seat.level, 3) : seat.level - 1;
            if (programme == nullptr && random_.percent(10))
                history = 0;
        }
        for (int k = history; k >= 1; --k) {
            Record record;
            record.year = schoolYear(CurrentYear - k);
            const int level = seat.level - k;
            if (programme == nullptr) {
                record.klasse = GeneralLevels[level].prefix + parallelSuffix(seat.parallel);
                record.earlyLevel = level < 1;
                record.beforeThird = level < 3;
            } else if (programme->prefix == QByteArrayView("TG_")) {
                record.klasse = "TG_" + number(programme->firstYearGroup + level - 1) +
                                parallelSuffix(seat.parallel);
            } else {
                record.klasse =
                    QByteArray(programme->prefix) + number(level) + parallelSuffix(seat.parallel);
            }
            records.push_back(record);
        }
        Record now;
        now.year = current;
        switch (placement) {
        case Placement::Regular:
            if (random_.percent(3)) {
                const ClassInfo& before = school.classes[static_cast<std::size_t>(
                    random_.below(static_cast<int>(school.classes.size())))];
                Record changed = now;
                changed.klasse = before.name;
                changed.klId = before.klId;
                records.push_back(changed);
                now.lfd = "2";
            }
            now.klasse = seat.name;
            now.klId = seat.klId;
            now.flag = choose(random_, CurrentFlag);
            break;
        case Placement::Leaver:
            now.klasse = seat.name;
            now.klId = seat.klId;
            if (random_.percent(60))
                now.year = schoolYear(CurrentYear - 1);
            break;
        case Placement::Newcomer:
            now.klasse = school.newcomers.name;
            now.klId = school.newcomers.klId;
            now.flag = "J";
            break;
        case Placement::NoClass:
            now.flag = "J";
            break;
        }
        records.push_back(now);
    }
    qint64 currentPjId = 0;
    for (const Record& record : records) {
        currentPjId = nextPjId_++;
        schueSj_.row()
            .integer(currentPjId)
            .integer(puId)
            .integer(school.scId)
            .id(record.klId)
            .text(record.klasse)
            .text(record.year)
            .text(record.lfd)
            .text(record.flag)
            .text(language1)
            .text(record.earlyLevel ? QByteArray() : language2)
            .text(record.beforeThird ? QByteArray() : language3)
            .text(occupationNumber)
            .text(occupationField);
    }
    const qint64 aktPjId = random_.perMille(7) ? 0 : currentPjId;

    // Training company of the current record.
    if (currentPjId != 0 && !occupationNumber.isNull() && !random_.percent(4)) {
        const int startYear = CurrentYear - (seat.level - 1);
        const QDate start(startYear, random_.percent(80) ? 9 : 8, 1);
        QDate end = QDate(startYear + programme->years, start.month(), 1).addDays(-1);
        if (random_.percent(15))
            end = QDate(startYear + programme->years - 1, 1, 31);
        const auto company = [&] {
            return trainingCompanies_[static_cast<std::size_t>(
                random_.below(static_cast<int>(trainingCompanies_.size())))];
        };
        if (random_.percent(4)) {
            const QDate change = start.addMonths(random_.between(3, 18));
            pjBt_.row()
                .integer(currentPjId)
                .integer(company())
                .date(start)
                .date(change.addDays(-1));
            pjBt_.row().integer(currentPjId).integer(company()).date(change).date(end);
        } else {
            pjBt_.row().integer(currentPjId).integer(company()).date(start).date(end);
        }
    }

    // Time at this school, after an earlier school where the student came from one.
    const char* resettler = random_.percent(from.resettlerPercent) ? "AS"
                            : from.bornHerePercent < 30 && random_.percent(20)
                                ? "AB"
                                : choose(random_, Resettler);
    if (!random_.percent(1)) {
        int entryYear = CurrentYear;
        if (placement != Placement::Newcomer)
            entryYear -= programme == nullptr ? std::min(seat.level, 3) : seat.level - 1;
        const QDate entry = placement == Placement::Newcomer ? schoolStart(CurrentYear + 1)
                                                             : schoolStart(entryYear);
        if (random_.percent(programme != nullptr ? 55 : 4)) {
            const qint64 earlier =
                random_.percent(80) || schools_.size() == 1
                    ? neighbourIds_[static_cast<std::size_t>(
                          random_.below(static_cast<int>(neighbourIds_.size())))]
                    : schools_[static_cast<std::size_t>(index + 1) % schools_.size()].scId;
            schueSc_.row()
                .integer(puId)
                .integer(earlier)
                .date(schoolStart(entryYear - random_.between(3, 6)))
                .date(QDate(entryYear, 7, 20 + random_.below(10)))
                .text(choose(random_, EarlierQualification))
                .text(resettler);
        }
        QDate exit;
        const char* qualification = nullptr;
        if (placement == Placement::Leaver) {
            exit = random_.percent(70) ? QDate(CurrentYear, 7, 24)
                                       : QDate(CurrentYear, 9, 15).addDays(random_.below(15));
            qualification = choose(random_, LeavingQualification);
        } else if (random_.percent(1)) {
            exit = QDate(CurrentYear + 1, 7, 30);
        }
        schueSc_.row()
            .integer(puId)
            .integer(school.scId)
            .date(entry)
            .date(exit)
            .text(qualification)
            .text(resettler);
    }

    // Further information: other groups come first now and then, the 'STAAT' entry after.
    if (random_.percent(8)) {
        const QByteArray group = choose(random_, OtherInfo);
        const QByteArray value = group == "FOERDER"
                                     ? QByteArray(random_.percent(50) ? "LRS" : "DAZ")
                                 : group == "ATTEST" ? QByteArray("SPORT")
                                                     : QByteArray("VVS");
        schuelerInfo_.row().integer(puId).text(group).text(value).null();
    }
    if (random_.percent(from.secondStaatPercent))
        schuelerInfo_.row()
            .integer(puId)
            .text("STAAT")
            .text(random_.perMille(30) ? QByteArray()
                                       : QByteArray(choose(random_, from.secondStaat)))
            .text(random_.percent(20) ? QByteArray("zweite Staatsangehörigkeit") : QByteArray());

    // The student row itself.
    qint64 aktKlId = 0;
    QByteArray aktKlasse;
    switch (placement) {
    case Placement::Regular:
        aktKlId = seat.klId;
        aktKlasse = seat.name;
        break;
    case Placement::Leaver:
        aktKlId = school.leavers.klId;
        aktKlasse = school.leavers.name;
        break;
    case Placement::Newcomer:
        aktKlId = school.newcomers.klId;
        aktKlasse = school.newcomers.name;
        break;
    case Placement::NoClass:
        aktKlasse = random_.percent(30) ? QByteArray("") : QByteArray();
        break;
    }
    QByteArray birthCountry, birthplace;
    if (bornHere) {
        birthCountry = choose(random_, birthCountryHere());
        birthplace =
            random_.percent(95) ? QByteArray(random_.pick(homePlaces()).ort) : QByteArray();
    } else {
        birthCountry = choose(random_, from.birthCountry);
        birthplace = random_.pick(from.birthplaces);
    }
    QByteArray birthName;
    if ((adult && female && random_.percent(5)) || random_.perMille(3))
        birthName = random_.pick(from.surnames).female;
    const char* gender = random_.perMille(2) ? "D" : choose(random_, female ? Female : Male);
    schueler_.row()
        .integer(puId)
        .id(random_.perMille(3) ? 0 : school.scId)
        .id(aktKlId)
        .id(aktPjId)
        .text(aktKlasse)
        .integer(homeId)
        .text(random_.percent(2) ? nullptr : (female ? "F" : "H"))
        .text(student.lastName)
        .text(student.firstName)
        .text(student.nameAddition)
        .text(gender)
        .date(birth)
        .text(birthName)
        .text(birthplace)
        .text(birthCountry)
        .text(choose(random_, from.staat))
        .text(choose(random_, from.motherTongue))
        .text(choose(random_, from.religion))
        .text(choose(random_, adult ? Choices(AdultFamilyStatus) : Choices(MinorFamilyStatus)))
        .text(choose(random_, adult ? Choices(AdultGuardian) : Choices(MinorGuardian)));
}

// --- Library -------------------------------------------------------------------------------------

void Generator::writeMedia() {
    int written = 0;
    const auto inventoryNumber = [](int n) { return number(n).rightJustified(6, '0'); };
    const auto isbn = [&](std::size_t publisherIndex) {
        const QByteArray prefix = number(10 + static_cast<qint64>(publisherIndex) % 90);
        const QByteArray title = number(random_.between(0, 999999)).rightJustified(6, '0');
        QByteArray plain = "9783" + prefix + title;
        plain += isbnCheckDigit(plain);
        return "978-3-" + prefix + '-' + title + '-' + plain.right(1);
    };
    const auto author = [&] {
        if (random_.percent(3))
            return QByteArray("AU99999");
        return "AU" + number(random_.between(1, authorCount_)).rightJustified(5, '0');
    };

    struct Medium {
        QByteArray title;
        QByteArray subtitle;
        QByteArray type = "B";
        QByteArray group;
        qint64 publisher = 0;
        QByteArray signature;
        QByteArray copyright;
        QByteArray isbn;
        QByteArray issn;
        QByteArray year;
        QByteArray pages;
        QByteArray series;
        QByteArray volume;
        QByteArray issue;
        QByteArray edition;
        QByteArray blurb;
        QByteArray contents;
        std::vector<QByteArray> authors;
    };
    const auto write = [&](const Medium& medium, int copies) {
        for (int copy = 0; copy < copies; ++copy) {
            ++written;
            const qint64 arId = ArIdBase + written;
            artikel_.row()
                .integer(arId)
                .text(inventoryNumber(written))
                .text(medium.title)
                .text(medium.subtitle)
                .text(medium.type)
                .text(medium.group)
                .id(medium.publisher)
                .text(medium.signature)
                .text(medium.copyright)
                .text(medium.isbn)
                .text(medium.issn)
                .text(medium.year)
                .text(medium.pages)
                .text(medium.series)
                .text(medium.volume)
                .text(medium.issue)
                .text(medium.edition)
                .text(medium.blurb)
                .text(medium.contents)
                .text(choose(random_, LendingStatus));
            if (random_.percent(10))
                artikelInfo_.row().integer(arId).text("SCHLAGWORT").text(random_.pick(subjects()));
            for (const QByteArray& key : medium.authors)
                artikelInfo_.row().integer(arId).text("AUTOR").text(key);
        }
    };
    const auto book = [&](QByteArray title) {
        Medium medium;
        medium.title = std::move(title);
        const std::size_t publisherIndex =
            static_cast<std::size_t>(random_.below(static_cast<int>(publishers_.size())));
        if (random_.percent(85))
            medium.publisher = publishers_[publisherIndex];
        medium.isbn = random_.percent(90) ? isbn(publisherIndex) : QByteArray();
        const int year = random_.between(1985, CurrentYear - 1);
        medium.year = number(year);
        medium.copyright = random_.percent(60) ? "© " + number(year) : QByteArray();
        medium.pages = number(random_.between(48, 480));
        medium.edition = choose(random_, Edition);
        medium.blurb = random_.percent(60) ? QByteArray(random_.pick(blurbs())) : QByteArray();
        const int authors = random_.below(100);
        if (authors < 75)
            medium.authors.push_back(author());
        else if (authors < 85)
            medium.authors = {author(), author()};
        return medium;
    };

    // Media that every demo database holds, whatever its size.
    {
        Medium broken = book("Physik \r\nOberstufe");
        broken.subtitle = "Band 1\r\nGrundlagen und Übungen";
        write(broken, 1);
        write(book("Physik Oberstufe"), 1);
        Medium song = book("Das Lied\nvom Neckar");
        song.contents = "1. Die Quelle\n2. Der Fluss\n3. Die Mündung";
        write(song, 1);
        write(book("Rock 'n' Roll im Musikunterricht"), 1);
        write(book("Grimm's Märchen in einfacher Sprache"), 2);
        write(book("Русский язык 7"), 1);
        write(book("Türkçe Öğreniyorum"), 1);
        write(book(QByteArray()), 1);
        Medium untitled = book("");
        untitled.blurb = "Titel fehlt, bitte nachtragen.";
        write(untitled, 1);
        Medium lost = book("Heimatkunde Filder");
        lost.publisher = MissingPublisher;
        write(lost, 1);
    }

    while (written < mediaCount_) {
        const int roll = random_.below(100);
        if (roll < 45) {
            // A class set: many copies with one title.
            const QByteArray subject = random_.pick(subjects());
            const QByteArray grade = number(random_.between(5, 13));
            Medium medium = book(fill(random_.pick(textbookPatterns()), subject, grade));
            medium.group = choose(random_, MediumGroup);
            medium.signature = initials(subject, 3) + ' ' + grade;
            medium.series = random_.percent(30) ? "Reihe Schule und Beruf" : QByteArray();
            medium.volume = random_.percent(20) ? number(random_.between(1, 4)) : QByteArray();
            if (random_.percent(10))
                medium.contents = "Teil A: Grundlagen\nTeil B: Anwendungen\nTeil C: Lösungen";
            write(medium, std::min(random_.between(3, 20), std::max(1, mediaCount_ - written)));
        } else if (roll < 85) {
            const QByteArray start = random_.pick(storyStarts());
            Medium medium = book(start + ' ' + random_.pick(storyEnds()));
            medium.subtitle = choose(random_, StorySubtitle);
            medium.group = choose(random_, StoryGroup);
            medium.signature = "BEL " + initials(medium.title, 3);
            if (random_.percent(15))
                medium.contents = "Eine Geschichte über Freundschaft, Mut und den Sommer, in "
                                  "dem sich alles änderte.";
            write(medium, random_.percent(10) ? 2 : 1);
        } else if (roll < 93) {
            Medium medium;
            medium.title = random_.pick(Magazines);
            medium.type = "ZS";
            medium.group = "ZS";
            const QByteArray plain = number(random_.between(1000000, 9999999));
            medium.issn = plain.left(4) + '-' + plain.mid(4) + issnCheckDigit(plain);
            const int year = random_.between(2015, CurrentYear);
            medium.year = number(year);
            medium.issue = number(random_.between(1, 12)) + '/' + number(year);
            medium.publisher = publishers_[static_cast<std::size_t>(
                random_.below(static_cast<int>(publishers_.size())))];
            write(medium, 1);
        } else {
            Medium medium = book(random_.pick(AudioVisual));
            medium.type = random_.percent(50) ? "DVD" : (random_.percent(50) ? "CD" : "CD-ROM");
            medium.group = "AV";
            medium.isbn = QByteArray();
            medium.pages = QByteArray();
            write(medium, 1);
        }
    }
}

} // namespace

bool writeDemoScript(const DemoOptions& options, QIODevice& device) {
    ScriptOutput output(device);
    const QByteArray dialect = options.dialect == Dialect::Sqlite ? "sqlite" : "postgresql";
    output.write("-- Orvandis demo database: " + number(options.students) + " students, " +
                 number(options.schools) + " schools, seed " +
                 QByteArray::number(static_cast<qulonglong>(options.seed)) + ", dialect " +
                 dialect + ".\n");
    output.write("-- Made by orvandis-demo-db; the same options give the same script.\n");
    if (options.dialect == Dialect::PostgreSql)
        output.write("SET client_encoding = 'UTF8';\n");
    output.write("BEGIN;\n");

    Schema schema;
    if (options.withSchema) {
        schema = loadSchema();
        for (auto it = schema.tables.crbegin(); it != schema.tables.crend(); ++it)
            output.write("DROP TABLE IF EXISTS " + *it + ";\n");
        for (const QByteArray& statement : schema.createTables)
            output.write(statement);
    }

    Generator(options, output).run();

    for (const QByteArray& statement : schema.createIndexes)
        output.write(statement);
    output.write("COMMIT;\n");
    return output.flush();
}

} // namespace demo
