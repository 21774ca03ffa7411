/*
 * Holds the fixed lists the demo data is drawn from, and choose(), which draws from a weighted
 * one. The lists are private to this unit; callers reach them through the accessors at the end,
 * which hand out views or a reference and copy nothing. A row of Origins ties together the name
 * and code lists of one origin, and a row of Programmes ties occupations, by their position, to
 * language lists. Null entries stand among the values, so a reader must test for them. Changing a
 * list or a weight can change the data that a given seed yields.
 */
#include "Pools.h"

namespace demo {

// Draws one value with a chance in proportion to its weight. The roll is laid against the weights
// placed end to end: with 55 for 000, 10 for Deutschland and 35 for null the sum is 100, and a
// roll of 60 passes the first row, leaves 5 and falls into the second. The list must hold at least
// one row. The result may be null, and otherwise points to the text in the table.
const char* choose(Random& random, std::span<const Choice> choices) {
    // The sum is taken anew on each call, so the weights need not add up to 100; each is a share
    // of whatever they add up to.
    int total = 0;
    for (const Choice& choice : choices)
        total += choice.weight;
    // One roll is made per call, even for a list of a single row, so the number of rolls does not
    // depend on the list or on the value that comes out.
    int roll = random.below(total);
    for (const Choice& choice : choices) {
        // Strictly less: with a first weight of 55 the rolls 0 to 54 take the first row and 55
        // moves on. A row of weight 0 is therefore never taken by a roll of 0 or more.
        if (roll < choice.weight)
            return choice.value;
        // What is left is the position within the rows still to come, so the next weight can be
        // compared alone, without a running sum.
        roll -= choice.weight;
    }
    // Reached only by a roll that is not below the sum; it gives the function a value on that path
    // too.
    return choices.back().value;
}

namespace {

// --- Names -----------------------------------------------------------------------------------

const char* const GermanBoys[] = {
    "Lukas",  "Leon",   "Finn",       "Jonas",  "Noah",  "Elias",  "Paul",       "Ben",
    "Luca",   "Felix",  "Maximilian", "Moritz", "Tim",   "Julian", "Niklas",     "Jannik",
    "Tobias", "Fabian", "Simon",      "David",  "Jakob", "Emil",   "Anton",      "Mats",
    "Till",   "Sören",  "Björn",      "Jörn",   "Malte", "Hannes", "Karl-Heinz", "Lennart"};
// Amélie, Zoë and Chloé bring accents beyond the German umlauts, and Hanna-Lena a hyphen, so code
// that handles names can't count on plain letters.
const char* const GermanGirls[] = {
    "Anna",    "Lena",   "Lea",       "Hannah", "Sophie",   "Marie",   "Emilia",  "Mia",
    "Laura",   "Julia",  "Katharina", "Jana",   "Sarah",    "Lisa",    "Clara",   "Charlotte",
    "Johanna", "Maja",   "Amélie",    "Zoë",    "Jolanthe", "Rosalie", "Mareike", "Hanna-Lena",
    "Chloé",   "Frieda", "Greta",     "Lotte",  "Ida",      "Änne",    "Svenja",  "Merle"};
// German is the one origin with separate first names for adults. Björn and Karl-Heinz stand in
// GermanBoys as well, so a name does not tell which list it came from.
const char* const GermanMen[] = {
    "Thomas",   "Michael", "Andreas", "Stefan", "Frank",    "Markus",  "Jürgen",     "Jörg",
    "Uwe",      "Ralf",    "Sven",    "Björn",  "Klaus",    "Günther", "Hans-Peter", "Karl-Heinz",
    "Matthias", "Oliver",  "Dirk",    "Holger", "Wolfgang", "Bernd",   "Rüdiger",    "Götz"};
// Fills the fourth list of the German row in Origins, where the other rows repeat their girls'
// names.
const char* const GermanWomen[] = {
    "Sabine", "Petra", "Andrea", "Claudia", "Birgit",  "Susanne", "Nicole",       "Katrin",
    "Bärbel", "Anja",  "Tanja",  "Jutta",   "Martina", "Heike",   "Ulrike",       "Dörte",
    "Käthe",  "Maren", "Gisela", "Renate",  "Silke",   "Doris",   "Anne-Kathrin", "Jördis"};
// Each row holds two forms of a surname, the second for women. Here both are equal but still
// written out, so a reader can take the form it needs without a special case. Names such as Weiß
// and Groß grow by a letter in capitals, as ß usually becomes SS.
const Surname GermanSurnames[] = {{"Müller", "Müller"},       {"Schmidt", "Schmidt"},
                                  {"Schneider", "Schneider"}, {"Fischer", "Fischer"},
                                  {"Weber", "Weber"},         {"Meyer", "Meyer"},
                                  {"Wagner", "Wagner"},       {"Becker", "Becker"},
                                  {"Schulz", "Schulz"},       {"Hoffmann", "Hoffmann"},
                                  {"Schäfer", "Schäfer"},     {"Koch", "Koch"},
                                  {"Bauer", "Bauer"},         {"Richter", "Richter"},
                                  {"Klein", "Klein"},         {"Wolf", "Wolf"},
                                  {"Schröder", "Schröder"},   {"Neumann", "Neumann"},
                                  {"Schwarz", "Schwarz"},     {"Zimmermann", "Zimmermann"},
                                  {"Braun", "Braun"},         {"Krüger", "Krüger"},
                                  {"Hartmann", "Hartmann"},   {"Lange", "Lange"},
                                  {"Werner", "Werner"},       {"Krause", "Krause"},
                                  {"Maier", "Maier"},         {"Köhler", "Köhler"},
                                  {"Herrmann", "Herrmann"},   {"König", "König"},
                                  {"Huber", "Huber"},         {"Kaiser", "Kaiser"},
                                  {"Fuchs", "Fuchs"},         {"Möller", "Möller"},
                                  {"Weiß", "Weiß"},           {"Jung", "Jung"},
                                  {"Hahn", "Hahn"},           {"Vogel", "Vogel"},
                                  {"Keller", "Keller"},       {"Günther", "Günther"},
                                  {"Berger", "Berger"},       {"Roth", "Roth"},
                                  {"Böhm", "Böhm"},           {"Jäger", "Jäger"},
                                  {"Groß", "Groß"},           {"Strauß", "Strauß"},
                                  {"Preuß", "Preuß"},         {"Süß", "Süß"},
                                  {"Nußbaum", "Nußbaum"},     {"Kießling", "Kießling"},
                                  {"Meißner", "Meißner"},     {"Voß", "Voß"},
                                  {"Häußler", "Häußler"},     {"Bühler", "Bühler"},
                                  {"Dürr", "Dürr"},           {"Gößwein", "Gößwein"},
                                  {"Schüle", "Schüle"},       {"Kächele", "Kächele"},
                                  {"Hölzle", "Hölzle"},       {"Ströbele", "Ströbele"},
                                  {"Maurer", "Maurer"},       {"Eisele", "Eisele"},
                                  {"Lämmle", "Lämmle"},       {"Straßer", "Straßer"},
                                  {"Oßwald", "Oßwald"},       {"Rößler", "Rößler"}};

// The row in Origins uses this list twice, for boys and for men, so a change here reaches both.
const char* const TurkishBoys[] = {"Mehmet", "Mustafa", "Ahmet",   "Emre",  "Can",   "Yusuf",
                                   "Burak",  "Murat",   "Hüseyin", "Kerem", "Barış", "Oğuz"};
// The letters ş and ı are not in Latin-1; a reader that assumes that encoding garbles Ayşe and
// Sıla.
const char* const TurkishGirls[] = {"Ayşe",  "Elif",   "Zeynep", "Fatma", "Emine", "Merve",
                                    "Büşra", "Gülsüm", "Derya",  "Özlem", "Sıla",  "Defne"};
// Arslan and Aslan are two surnames, not one spelt twice. The dotless ı in Yılmaz is a letter of
// its own: under Turkish rules its capital is I, while i becomes İ, so folding case without regard
// to the language can miss a match.
const Surname TurkishSurnames[] = {
    {"Yılmaz", "Yılmaz"}, {"Kaya", "Kaya"},     {"Demir", "Demir"},   {"Şahin", "Şahin"},
    {"Çelik", "Çelik"},   {"Yıldız", "Yıldız"}, {"Öztürk", "Öztürk"}, {"Aydın", "Aydın"},
    {"Arslan", "Arslan"}, {"Doğan", "Doğan"},   {"Kılıç", "Kılıç"},   {"Aslan", "Aslan"},
    {"Çetin", "Çetin"},   {"Koç", "Koç"},       {"Kurt", "Kurt"},     {"Özdemir", "Özdemir"}};

// Russian names in German spelling. Dmitrij and Sergej return in Cyrillic in RussianBoys, so the
// same name can occur in both scripts.
const char* const RussianGermanBoys[] = {"Waldemar", "Viktor",  "Alexander", "Eduard",
                                         "Andrej",   "Dmitrij", "Sergej",    "Artur"};
// Serves as the women's list of this origin too, so a name added here can also turn up among its
// adults.
const char* const RussianGermanGirls[] = {"Natalja", "Olga",   "Swetlana", "Tatjana",
                                          "Irina",   "Jelena", "Ljudmila", "Anastasia"};
// The first eight surnames have one form, the last three take an -a for women: Petrow, Petrowa.
// Comparing the surnames of a mother and her son as text can thus find them unequal though they
// are one family.
const Surname RussianGermanSurnames[] = {{"Friesen", "Friesen"},   {"Wiens", "Wiens"},
                                         {"Dick", "Dick"},         {"Klassen", "Klassen"},
                                         {"Penner", "Penner"},     {"Janzen", "Janzen"},
                                         {"Neufeld", "Neufeld"},   {"Hildebrandt", "Hildebrandt"},
                                         {"Petrow", "Petrowa"},    {"Iwanow", "Iwanowa"},
                                         {"Kusnezow", "Kusnezowa"}};

// Cyrillic letters take two bytes each in UTF-8: Иван has four letters and eight bytes. A limit
// counted in bytes is met sooner than one in characters, and a cut at a byte can split a letter.
const char* const RussianBoys[] = {"Иван", "Дмитрий", "Сергей", "Алексей", "Николай", "Артём"};
// Анна looks like the Anna of GermanGirls but has no code point in common with it, so the two
// never compare equal.
const char* const RussianGirls[] = {"Ольга", "Наталья", "Анна", "Елена", "Татьяна", "Ксения"};
// All six surnames have a form of their own for women, as in Петров and Петрова, so the choice
// between the two forms matters for each row.
const Surname RussianSurnames[] = {{"Петров", "Петрова"},   {"Иванов", "Иванова"},
                                   {"Смирнов", "Смирнова"}, {"Кузнецов", "Кузнецова"},
                                   {"Попов", "Попова"},     {"Волков", "Волкова"}};

// Luca stands in GermanBoys as well; a first name does not settle the origin.
const char* const ItalianBoys[] = {"Marco", "Luca", "Giuseppe", "Alessandro", "Matteo"};
const char* const ItalianGirls[] = {"Giulia", "Francesca", "Chiara", "Sofia", "Martina"};
// D'Angelo contains the quote that ends an SQL literal; it has to be doubled there, or the
// statement breaks off in the name. De Luca carries its particle and a blank inside the surname,
// unlike the particles of nameAdditions(), which are kept apart from it.
const Surname ItalianSurnames[] = {
    {"Rossi", "Rossi"},   {"Russo", "Russo"},     {"Esposito", "Esposito"}, {"Bianchi", "Bianchi"},
    {"Romano", "Romano"}, {"De Luca", "De Luca"}, {"D'Angelo", "D'Angelo"}};

// The letter ł has no Unicode decomposition into l and a mark, so stripping accents that way
// leaves Paweł unequal to Pawel.
const char* const PolishBoys[] = {"Piotr", "Krzysztof", "Tomasz", "Paweł", "Łukasz"};
const char* const PolishGirls[] = {"Katarzyna", "Agnieszka", "Małgorzata", "Zofia", "Wiktoria"};
// Names in -ski have a women's form in -ska, while Nowak and Wójcik stay as they are. It depends
// on the ending, so a new row needs both forms given by hand.
const Surname PolishSurnames[] = {{"Nowak", "Nowak"},
                                  {"Kowalski", "Kowalska"},
                                  {"Wiśniewski", "Wiśniewska"},
                                  {"Wójcik", "Wójcik"},
                                  {"Kamiński", "Kamińska"}};

const char* const SyrianBoys[] = {"Ahmad", "Omar", "Khaled", "Yousef", "Mohammad"};
const char* const SyrianGirls[] = {"Layla", "Rania", "Amal", "Nour", "Hiba"};
// The hyphen in Al-Hassan and Al-Khatib belongs to the name and does not join two surnames;
// splitting at hyphens would tear them apart.
const Surname SyrianSurnames[] = {{"Al-Hassan", "Al-Hassan"},
                                  {"Haddad", "Haddad"},
                                  {"Al-Khatib", "Al-Khatib"},
                                  {"Darwish", "Darwish"},
                                  {"Hamdan", "Hamdan"}};

const char* const KosovoBoys[] = {"Arben", "Besnik", "Driton", "Valon", "Ardit"};
const char* const KosovoGirls[] = {"Albana", "Blerta", "Drita", "Fjolla", "Arta"};
// With only four surnames, people of this origin often share one by chance; an equal surname is no
// sign of a family.
const Surname KosovoSurnames[] = {
    {"Krasniqi", "Krasniqi"}, {"Berisha", "Berisha"}, {"Gashi", "Gashi"}, {"Hoxha", "Hoxha"}};

const char* const CroatianBoys[] = {"Ivan", "Marko", "Josip", "Luka"};
const char* const CroatianGirls[] = {"Ana", "Ivana", "Marija", "Petra"};
// Kovačević holds both č and ć, which are different letters, so a match that keeps accents must
// not treat them as one.
const Surname CroatianSurnames[] = {{"Horvat", "Horvat"},
                                    {"Kovačević", "Kovačević"},
                                    {"Babić", "Babić"},
                                    {"Jurić", "Jurić"},
                                    {"Marić", "Marić"}};

const char* const GreekBoys[] = {"Georgios", "Dimitrios", "Nikolaos", "Konstantinos"};
const char* const GreekGirls[] = {"Eleni", "Maria", "Katerina", "Sofia"};
// Two of the three surnames change for women: Papadopoulos becomes Papadopoulou and Nikolaidis
// becomes Nikolaidou. Georgiou serves both.
const Surname GreekSurnames[] = {
    {"Papadopoulos", "Papadopoulou"}, {"Georgiou", "Georgiou"}, {"Nikolaidis", "Nikolaidou"}};

const char* const VietnameseBoys[] = {"Minh", "Huy", "Đức", "Tuấn"};
const char* const VietnameseGirls[] = {"Lan", "Linh", "Thảo", "Hương"};
// A letter such as ễ takes three bytes in UTF-8 as a single code point, so Nguyễn has six
// characters but eight bytes.
const Surname VietnameseSurnames[] = {
    {"Nguyễn", "Nguyễn"}, {"Trần", "Trần"}, {"Lê", "Lê"}, {"Phạm", "Phạm"}};

// --- Codes per origin ------------------------------------------------------------------------

const Choice BornHere[] = {{"Deutschland", 80}, {"D", 4}, {"deutsch", 2}, {"Deutschl", 2},
                           {"BRD", 1},          {"", 3},  {nullptr, 8}};

// One country comes as a code and as a name: FixedKeys gives 000 the text Deutschland. The code
// has 80 of 100 draws and the name 10, so code that counts by state has to accept both, and null
// besides.
const Choice GermanStaat[] = {{"000", 80}, {"Deutschland", 10}, {"D", 1}, {"", 2}, {nullptr, 7}};
// D is a language here, while in BornHere and GermanStaat the same letter stands for the country;
// the column decides.
const Choice GermanTongue[] = {{"D", 80}, {"", 4}, {nullptr, 16}};
// NAP and SO weigh 2 each, so about two of either can be expected in 100 draws. A small data set
// may hold none, and a test that needs one must not count on it.
const Choice GermanReligion[] = {{"RK", 33}, {"EV", 33}, {"OA", 12},   {"", 5},
                                 {"NAP", 2}, {"SO", 2},  {nullptr, 13}};
// Weighted apart from GermanStaat: null has 35 of 100 here and 7 there, so an absent state in an
// address says nothing about the nationality.
const Choice GermanAddressStaat[] = {{"000", 55}, {"Deutschland", 10}, {nullptr, 35}};
// USA stands as text among number codes and nothing marks the difference, so these values can't be
// read as numbers.
const Choice GermanSecond[] = {{"158", 30}, {"151", 30}, {"368", 20}, {"USA", 10}, {"", 10}};
// The list does not say which country a place lies in. Zürich belongs to Schweiz, Wien and
// Salzburg to Österreich or A in GermanBornAbroad; two separate draws do not keep them together.
const char* const GermanBirthplacesAbroad[] = {"Zürich", "Wien", "Salzburg"};
// Österreich and A are one country and weigh 60 together against 40 for Schweiz. Spellings for a
// birth in Germany are not here but in birthCountryHere().
const Choice GermanBornAbroad[] = {{"Schweiz", 40}, {"Österreich", 40}, {"A", 20}};

// Türkei occurs as 163, Türkei and TR, together 58 of 100 draws; another 35 give 000, the code of
// Deutschland.
const Choice TurkishStaat[] = {{"163", 45}, {"Türkei", 10}, {"000", 35},
                               {"TR", 3},   {"", 2},        {nullptr, 5}};
// Five texts for one country, and null. Folding case in ASCII alone matches türkei with Türkei but
// not TÜRKEI, because of its Ü. One entry differs from the first only by the blank at its end;
// trimming that literal would make it a second Türkei row of the same text.
const Choice TurkishBirthCountry[] = {{"Türkei", 60}, {"TR", 20},    {"türkei", 8},
                                      {"Türkei ", 4}, {"TÜRKEI", 4}, {nullptr, 4}};
const char* const TurkishBirthplaces[] = {"Istanbul", "Ankara",    "İzmir",
                                          "Kayseri",  "Gaziantep", "Trabzon"};
// TÜ has two characters but three bytes in UTF-8, which counts where a field for codes is measured
// in bytes.
const Choice TurkishTongue[] = {{"TÜ", 78}, {"D", 14}, {"KUR", 3}, {nullptr, 5}};
// ISL, ALE and OA each have a row under KONFESSION in FixedKeys, so their texts can be looked up
// there.
const Choice TurkishReligion[] = {{"ISL", 60}, {"ALE", 15}, {"", 8}, {"OA", 5}, {nullptr, 12}};
// 000 weighs 12 here against 35 in TurkishStaat, so the state of an address and the nationality
// can't be expected to agree.
const Choice TurkishAddressStaat[] = {{"163", 55}, {"Türkei", 15}, {"000", 12}, {nullptr, 18}};
// 163 occurs both here and in TurkishStaat. The tables do not keep two draws apart, so a caller
// that needs different values must see to it.
const Choice TurkishSecond[] = {{"000", 60}, {"163", 25}, {"Deutschland", 15}};

// 000 and Deutschland make 80 of 100 draws. 160 and 444, which FixedKeys names Russische
// Föderation and Kasachstan, make another 18.
const Choice RussianGermanStaat[] = {
    {"000", 75}, {"160", 10}, {"444", 8}, {"Deutschland", 5}, {nullptr, 2}};
// Thirteen texts for far fewer states. Kasachstan alone has three spellings with 22, 3 and 2, so
// 27 of 100 draws mean it. UdSSR and GUS cover several of today's states and Sibirien is a region,
// so these can't be mapped to one country by spelling alone.
const Choice RussianGermanBirthCountry[] = {
    {"Russland", 22}, {"Rußland", 10},    {"Kasachstan", 22}, {"UdSSR", 8},
    {"GUS", 5},       {"Kirgisistan", 5}, {"Sibirien", 4},    {"Russische Föderation", 5},
    {"RUS", 3},       {"Ukraine", 8},     {"UA", 3},          {"Kasakstan", 3},
    {"kasakstan", 2}};
// Omsk and Омск are one city in two scripts, so grouping by text counts it twice. The places lie
// in Russia, Kazakhstan and Kyrgyzstan, and the list does not say which.
const char* const RussianGermanBirthplaces[] = {"Omsk",    "Nowosibirsk", "Karaganda", "Almaty",
                                                "Barnaul", "Bischkek",    "Pawlodar",  "Омск"};
// RU is a language here, but Ruhestand under AUSTRITT in FixedKeys: a code has a meaning only
// together with its category.
const Choice RussianGermanTongue[] = {{"RU", 48}, {"D", 46}, {nullptr, 6}};
const Choice RussianGermanReligion[] = {{"EV", 38}, {"RK", 14}, {"OA", 20},   {"", 8},
                                        {"ORT", 6}, {"NAP", 4}, {nullptr, 10}};
const Choice RussianGermanAddressStaat[] = {{"000", 60}, {"160", 15}, {"444", 10}, {nullptr, 15}};
// 000 is absent here though it leads RussianGermanStaat, so someone with 000 there gets a
// different state from this list; 160 or 444 can still meet itself.
const Choice RussianGermanSecond[] = {{"160", 60}, {"444", 30}, {"Kasachstan", 10}};

// Ukraine stands beside Russland, so this origin is not one nationality; 160 and Russland together
// weigh 65 of 100.
const Choice RussianStaat[] = {
    {"160", 55}, {"Russland", 10}, {"166", 20}, {"Ukraine", 10}, {"169", 5}};
// The long form of Russland has three blanks in a row before its bracket. Collapsing them gives
// another text, so a lookup must treat blanks the same way on both sides.
const Choice RussianBirthCountry[] = {
    {"Russland", 38},   {"Russische Föderation   (auch: Russland)", 5},
    {"Ukraine", 25},    {"Rußland", 10},
    {"Kasachstan", 10}, {"Weißrussland", 7},
    {"BY", 5}};
// Two scripts in one list: Москва stands beside Charkiw. Sorting by code point puts the Latin
// names before the Cyrillic ones.
const char* const RussianBirthplaces[] = {"Москва",  "Санкт-Петербург", "Новосибирск",
                                          "Charkiw", "Odessa",          "Омск"};
// SOF also occurs among the tongues of the Syrian, Kosovo, Croatian and Vietnamese lists, so a
// tongue code does not lead back to the origin.
const Choice RussianTongue[] = {{"RU", 88}, {"SOF", 8}, {nullptr, 4}};
const Choice RussianReligion[] = {{"ORT", 30}, {"OA", 40}, {"", 15}, {nullptr, 15}};
const Choice RussianAddressStaat[] = {{"160", 60}, {"166", 20}, {nullptr, 20}};
const Choice RussianSecond[] = {{"166", 50}, {"160", 50}};

// Unlike the German and Turkish lists this one holds no null, so a draw from it gives a text each
// time.
const Choice ItalianStaat[] = {{"137", 70}, {"Italien", 15}, {"000", 15}};
const Choice ItalianBirthCountry[] = {{"Italien", 60}, {"I", 25}, {"italien", 15}};
const char* const ItalianBirthplaces[] = {"Napoli", "Palermo", "Bari", "Catania"};
const Choice ItalianTongue[] = {{"I", 78}, {"D", 20}, {nullptr, 2}};
const Choice ItalianReligion[] = {{"RK", 85}, {"", 5}, {nullptr, 10}};
const Choice ItalianAddressStaat[] = {{"137", 70}, {"Italien", 10}, {nullptr, 20}};
// A list of one row: choose() returns 000 for whatever it rolls, yet still makes the roll. Putting
// the constant in place of such a call would shift the random numbers that follow it.
const Choice ItalianSecond[] = {{"000", 100}};

const Choice PolishStaat[] = {{"152", 70}, {"Polen", 10}, {"000", 20}};
const Choice PolishBirthCountry[] = {{"Polen", 70}, {"PL", 30}};
const char* const PolishBirthplaces[] = {"Kraków", "Wrocław", "Gdańsk", "Łódź"};
const Choice PolishTongue[] = {{"POL", 80}, {"D", 20}};
const Choice PolishReligion[] = {{"RK", 88}, {nullptr, 12}};
const Choice PolishAddressStaat[] = {{"152", 75}, {nullptr, 25}};
const Choice PolishSecond[] = {{"000", 100}};

const Choice SyrianStaat[] = {{"475", 80}, {"Syrien", 15}, {"997", 5}};
// Syrien (Arabische Republik) begins with the plain Syrien, so a match by prefix joins the two
// while a test for equality keeps them apart.
const Choice SyrianBirthCountry[] = {
    {"Syrien", 82}, {"Syrien (Arabische Republik)", 5}, {"Libanon", 8}, {nullptr, 5}};
const char* const SyrianBirthplaces[] = {"Aleppo", "Damaskus", "Homs", "Latakia"};
const Choice SyrianTongue[] = {{"SOF", 50}, {"ARA", 40}, {nullptr, 10}};
const Choice SyrianReligion[] = {{"ISL", 72}, {"SYR", 10}, {"", 8}, {nullptr, 10}};
const Choice SyrianAddressStaat[] = {{"475", 80}, {nullptr, 20}};
// Gives 997 on each draw, and SyrianStaat can give 997 too, so both columns can hold the same code
// unless the caller prevents it.
const Choice SyrianSecond[] = {{"997", 100}};

const Choice KosovoStaat[] = {{"138", 40}, {"Kosovo", 30}, {"144", 30}};
// Kosovo and Kosova are one country in two spellings. Jugoslawien and YU, 30 of 100 together, name
// a state that no longer exists; CroatianBirthCountry has Jugoslawien as well, so that text alone
// does not tell today's state.
const Choice KosovoBirthCountry[] = {
    {"Kosovo", 50}, {"Kosova", 20}, {"Jugoslawien", 15}, {"YU", 15}};
const char* const KosovoBirthplaces[] = {"Prishtina", "Prizren", "Peja", "Gjakova"};
const Choice KosovoTongue[] = {{"SOF", 88}, {"D", 12}};
const Choice KosovoReligion[] = {{"ISL", 70}, {"RK", 10}, {"", 20}};
const Choice KosovoAddressStaat[] = {{"138", 50}, {"Kosovo", 20}, {nullptr, 30}};
const Choice KosovoSecond[] = {{"000", 100}};

const Choice CroatianStaat[] = {{"130", 80}, {"Kroatien", 20}};
const Choice CroatianBirthCountry[] = {{"Kroatien", 60}, {"HR", 30}, {"Jugoslawien", 10}};
const char* const CroatianBirthplaces[] = {"Zagreb", "Split", "Osijek"};
const Choice CroatianTongue[] = {{"SOF", 88}, {"D", 12}};
const Choice CroatianReligion[] = {{"RK", 90}, {"", 10}};
const Choice CroatianAddressStaat[] = {{"130", 80}, {nullptr, 20}};
const Choice CroatianSecond[] = {{"000", 100}};

const Choice GreekStaat[] = {{"134", 80}, {"Griechenland", 20}};
const Choice GreekBirthCountry[] = {{"Griechenland", 70}, {"GR", 30}};
const char* const GreekBirthplaces[] = {"Thessaloniki", "Athen", "Ioannina"};
// GR-N is the longest tongue code in these lists and contains a hyphen, so a field for tongues
// needs room for four characters.
const Choice GreekTongue[] = {{"GR-N", 85}, {"D", 15}};
const Choice GreekReligion[] = {{"GRO", 40}, {"ORT", 40}, {"", 20}};
const Choice GreekAddressStaat[] = {{"134", 80}, {nullptr, 20}};
const Choice GreekSecond[] = {{"000", 100}};

const Choice VietnameseStaat[] = {{"432", 80}, {"Vietnam", 20}};
const Choice VietnameseBirthCountry[] = {{"Vietnam", 90}, {"VN", 10}};
// Hanoi and Hà Nội are one city. Stripping the marks is not enough to match them, since the blank
// remains.
const char* const VietnameseBirthplaces[] = {"Hanoi", "Hà Nội", "Hải Phòng", "Huế"};
const Choice VietnameseTongue[] = {{"SOF", 90}, {"D", 10}};
// OA has the largest share of all the origins here, 50 of 100. FixedKeys reads it as ohne Angabe,
// so a count of people without a stated religion has to include this code and not only null.
const Choice VietnameseReligion[] = {{"OA", 50}, {"BUD", 30}, {"", 20}};
const Choice VietnameseAddressStaat[] = {{"432", 80}, {nullptr, 20}};
const Choice VietnameseSecond[] = {{"000", 100}};

// The columns are filled by position: names for boys, girls, men and women, surnames, then the
// lists for state, birth country and birthplaces, and after a number those for tongue, religion,
// address state and second state. Neighbouring lists share a type, so swapping two still compiles
// and gives wrong data. The German row must stay first, as germanOrigin() takes it by position.
const Origin Origins[] = {
    {700, GermanBoys, GermanGirls, GermanMen, GermanWomen, GermanSurnames, GermanStaat,
     GermanBornAbroad, GermanBirthplacesAbroad, 97, GermanTongue, GermanReligion,
     GermanAddressStaat, GermanSecond, 3, 0},
    {100, TurkishBoys, TurkishGirls, TurkishBoys, TurkishGirls, TurkishSurnames, TurkishStaat,
     TurkishBirthCountry, TurkishBirthplaces, 60, TurkishTongue, TurkishReligion,
     TurkishAddressStaat, TurkishSecond, 25, 0},
    {60, RussianGermanBoys, RussianGermanGirls, RussianGermanBoys, RussianGermanGirls,
     RussianGermanSurnames, RussianGermanStaat, RussianGermanBirthCountry, RussianGermanBirthplaces,
     55, RussianGermanTongue, RussianGermanReligion, RussianGermanAddressStaat, RussianGermanSecond,
     15, 30},
    {20, RussianBoys, RussianGirls, RussianBoys, RussianGirls, RussianSurnames, RussianStaat,
     RussianBirthCountry, RussianBirthplaces, 20, RussianTongue, RussianReligion,
     RussianAddressStaat, RussianSecond, 5, 5},
    {30, ItalianBoys, ItalianGirls, ItalianBoys, ItalianGirls, ItalianSurnames, ItalianStaat,
     ItalianBirthCountry, ItalianBirthplaces, 70, ItalianTongue, ItalianReligion,
     ItalianAddressStaat, ItalianSecond, 10, 0},
    {20, PolishBoys, PolishGirls, PolishBoys, PolishGirls, PolishSurnames, PolishStaat,
     PolishBirthCountry, PolishBirthplaces, 50, PolishTongue, PolishReligion, PolishAddressStaat,
     PolishSecond, 10, 10},
    {30, SyrianBoys, SyrianGirls, SyrianBoys, SyrianGirls, SyrianSurnames, SyrianStaat,
     SyrianBirthCountry, SyrianBirthplaces, 10, SyrianTongue, SyrianReligion, SyrianAddressStaat,
     SyrianSecond, 3, 0},
    {20, KosovoBoys, KosovoGirls, KosovoBoys, KosovoGirls, KosovoSurnames, KosovoStaat,
     KosovoBirthCountry, KosovoBirthplaces, 40, KosovoTongue, KosovoReligion, KosovoAddressStaat,
     KosovoSecond, 8, 0},
    {10, CroatianBoys, CroatianGirls, CroatianBoys, CroatianGirls, CroatianSurnames, CroatianStaat,
     CroatianBirthCountry, CroatianBirthplaces, 60, CroatianTongue, CroatianReligion,
     CroatianAddressStaat, CroatianSecond, 10, 0},
    {10, GreekBoys, GreekGirls, GreekBoys, GreekGirls, GreekSurnames, GreekStaat, GreekBirthCountry,
     GreekBirthplaces, 65, GreekTongue, GreekReligion, GreekAddressStaat, GreekSecond, 10, 0},
    {10, VietnameseBoys, VietnameseGirls, VietnameseBoys, VietnameseGirls, VietnameseSurnames,
     VietnameseStaat, VietnameseBirthCountry, VietnameseBirthplaces, 60, VietnameseTongue,
     VietnameseReligion, VietnameseAddressStaat, VietnameseSecond, 5, 0},
};

// --- Places ----------------------------------------------------------------------------------

const Place HomePlaces[] = {
    {"70173", "Stuttgart", nullptr, "08111000", "0711", "D"},
    {"70372", "Stuttgart", "Bad Cannstatt", "08111000", "0711", "D"},
    {"70563", "Stuttgart", "Vaihingen", "08111000", "0711", "D"},
    {"70597", "Stuttgart", "Degerloch", "08111000", "0711", "D"},
    {"70469", "Stuttgart", "Feuerbach", "08111000", "0711", "D"},
    {"73728", "Esslingen am Neckar", nullptr, "08116019", "0711", "D"},
    {"73730", "Esslingen am Neckar", "Zell", "08116019", "0711", "D"},
    {"73732", "Esslingen am Neckar", "Wäldenbronn", "08116019", "0711", "D"},
    {"73760", "Ostfildern", "Ruit", "08116078", "0711", "D"},
    {"73760", "Ostfildern", "Nellingen", "08116078", "0711", "D"},
    {"70794", "Filderstadt", "Bernhausen", "08116077", "0711", "D"},
    {"70794", "Filderstadt", "Plattenhardt", "08116077", "0711", "D"},
    {"71634", "Ludwigsburg", nullptr, "08118048", "07141", "D"},
    {"71638", "Ludwigsburg", "Eglosheim", "08118048", "07141", "D"},
    {"71032", "Böblingen", nullptr, "08115003", "07031", "D"},
    {"71069", "Sindelfingen", "Maichingen", "08115045", "07031", "D"},
    {"71332", "Waiblingen", nullptr, "08119079", "07151", "D"},
    {"73033", "Göppingen", nullptr, "08117026", "07161", "D"},
    {"73035", "Göppingen", "Faurndau", "08117026", "07161", "D"},
    {"72622", "Nürtingen", nullptr, "08116049", "07022", "D"},
    {"72622", "Nürtingen", "Zizishausen", "08116049", "07022", "D"},
    {"73230", "Kirchheim unter Teck", "Ötlingen", "08116033", "07021", "D"},
    {"73614", "Schorndorf", nullptr, "08119067", "07181", "D"},
    {"71229", "Leonberg", "Eltingen", "08115028", "07152", "D"},
    {"70736", "Fellbach", "Schmiden", "08119020", "0711", "D"},
    {"72764", "Reutlingen", nullptr, "08415061", "07121", "D"},
    {"72074", "Tübingen", "Lustnau", "08416041", "07071", "D"},
    {"73249", "Wernau (Neckar)", nullptr, "08116073", "07153", "D"},
    {"73779", "Deizisau", nullptr, "08116014", "07153", "D"},
    {"72639", "Neuffen", nullptr, "08116047", "07025", "D"},
    {"73257", "Köngen", nullptr, "08116036", "07024", "D"},
    {"73207", "Plochingen", nullptr, "08116053", "07153", "D"},
};
// Postcodes have four or five digits here and the dialling codes begin with + and contain a blank,
// so a check made for German places does not fit these rows.
const Place ForeignPlaces[] = {
    {"6900", "Bregenz", nullptr, nullptr, "+43 5574", "A"},
    {"8200", "Schaffhausen", nullptr, nullptr, "+41 52", "CH"},
    {"68300", "Saint-Louis", nullptr, nullptr, "+33 3", "F"},
};
// Postcode 04109 and the value 02000000 begin with a zero that a number would lose, so these
// columns must stay text. Wien is the one row with null in the fourth column.
const Place PublisherPlaces[] = {
    {"70178", "Stuttgart", nullptr, "08111000", "0711", "D"},
    {"10117", "Berlin", "Mitte", "11000000", "030", "D"},
    {"80331", "München", nullptr, "09162000", "089", "D"},
    {"04109", "Leipzig", nullptr, "14713000", "0341", "D"},
    {"20095", "Hamburg", nullptr, "02000000", "040", "D"},
    {"38100", "Braunschweig", nullptr, "03101000", "0531", "D"},
    {"96047", "Bamberg", nullptr, "09461000", "0951", "D"},
    {"1010", "Wien", nullptr, nullptr, "+43 1", "A"},
};

// Straße des 17. Juni has digits and a full stop inside the name, so a house number can't be found
// by looking for the first digit. Some names have several words and some, such as Gänsäcker, no
// word for a street at all.
const char* const Streets[] = {"Hauptstraße",
                               "Schillerstraße",
                               "Goethestraße",
                               "Bahnhofstraße",
                               "Kirchstraße",
                               "Lindenweg",
                               "Am Mühlbach",
                               "Uhlandstraße",
                               "Königstraße",
                               "Gartenstraße",
                               "Schloßstraße",
                               "Friedrich-Ebert-Straße",
                               "Hölderlinweg",
                               "Mörikestraße",
                               "Talstraße",
                               "Im Grün",
                               "Rosenstraße",
                               "Brühlstraße",
                               "Weinsteige",
                               "Neckarstraße",
                               "Fußbergstraße",
                               "Obere Halde",
                               "Untere Mühle",
                               "Auf der Höhe",
                               "Lerchenstraße",
                               "Kelterstraße",
                               "Wilhelmstraße",
                               "Schulstraße",
                               "Ahornweg",
                               "Birkenweg",
                               "Eichendorffstraße",
                               "Heilbronner Straße",
                               "Esslinger Straße",
                               "Plochinger Straße",
                               "Zeppelinstraße",
                               "Am Großen Garten",
                               "Blumenstraße",
                               "Mühlstraße",
                               "Brückenstraße",
                               "Römerstraße",
                               "Straße des 17. Juni",
                               "Weißdornweg",
                               "Schönbuchstraße",
                               "Jägerstraße",
                               "Kärntner Straße",
                               "Fröbelweg",
                               "Gänsäcker",
                               "Grüner Weg"};

// The leading zero is part of each prefix and must go when a country code is put in front: 0151
// becomes +49 151.
const char* const MobilePrefixes[] = {"0151", "0152", "0157", "0160", "0162", "0170",
                                      "0171", "0172", "0173", "0176", "0177", "0178"};
// These lie under names reserved for examples, so mail to an address made from them reaches
// nobody. An added domain has to be a reserved one too.
const char* const MailDomains[] = {"example.org",  "example.com", "example.net",
                                   "mail.example", "web.example", "posteo.example"};
// Two of these contain a blank, and von is also the beginning of von der. Code that splits a
// particle off a full name must try the longer ones first, or der stays with the surname.
const char* const NameAdditions[] = {"von", "von der", "van", "de", "zu", "van der"};

// The order within a pair counts: P with FAX and FAX with P are separate rows. HANDY, Handy and
// handy are different texts, as is P with a blank before it, so tidying them would merge rows.
// Either side can be null, and in one row both are.
const ContactPattern ContactPatterns[] = {
    {"P", "HANDY", 24},      {nullptr, nullptr, 12}, {"", "", 4},
    {"TELP", nullptr, 8},    {"HANDY", nullptr, 6},  {"P", "FAX", 4},
    {nullptr, "P", 3},       {"P", "EMAIL", 8},      {"TELD", "HANDYPR", 3},
    {"G", "HANDY", 4},       {"FAX", "P", 2},        {"handy", "P", 2},
    {"EMAILPR", "HANDY", 3}, {"P", "P", 2},          {" P", nullptr, 1},
    {"TELPD", "FAXPD", 1},   {"VEMAIL", "FAXPR", 1}, {"EMAILSL", "EMAILES", 1},
    {"HANDY", "TELD", 3},    {"TELP", "G", 2},       {"P", "Handy", 1},
    {"FAXPR", "", 1},        {"HANDYPR", "TELP", 2}, {"MOBIL", "P", 1}};

// --- Occupations and programmes ----------------------------------------------------------------

const Occupation Occupations[] = {
    {"78102", "Kaufmann/-frau für Büromanagement", "WV"},
    {"71302", "Industriekaufmann/-frau", "WV"},
    {"25212", "Industriemechaniker/-in", "MT"},
    {"24222", "Zerspanungsmechaniker/-in", "MT"},
    {"26212", "Elektroniker/-in für Betriebstechnik", "ET"},
    {"26252", "Elektroniker/-in - Energie- und Gebäudetechnik", "ET"},
    {"25232", "Kraftfahrzeugmechatroniker/-in", "FT"},
    {"25242", "Karosserie- und Fahrzeugbaumechaniker/-in", "FT"},
    {"43412", "Fachinformatiker/-in Anwendungsentwicklung", "IT"},
    {"43122", "Fachinformatiker/-in Systemintegration", "IT"},
};
// The codes answer the third column of Occupations, where each code used has its row here. An
// occupation with a new code needs a row here as well, or its field has no name.
const OccupationalField OccupationalFields[] = {
    {"WV", "Wirtschaft und Verwaltung"}, {"MT", "Metalltechnik"},       {"ET", "Elektrotechnik"},
    {"FT", "Fahrzeugtechnik"},           {"IT", "Informationstechnik"}, {"BT", "Bautechnik"}};

// Positions in Occupations, counted from 0, not codes: 0 and 1 are its two WV rows. A row inserted
// or moved there shifts the meaning of this list and the four after it, and the compiler does not
// notice.
const int OfficeOccupations[] = {0, 1};
// Positions 2 and 3 are the two MT rows, Industriemechaniker/-in and Zerspanungsmechaniker/-in.
const int MetalOccupations[] = {2, 3};
// Positions 4 and 5 are the two ET rows.
const int ElectricOccupations[] = {4, 5};
// Positions 6 and 7 are the two FT rows.
const int CarOccupations[] = {6, 7};
// Positions 8 and 9 are the last of the ten rows; a 10 here would point past the end of
// Occupations.
const int ItOccupations[] = {8, 9};

const Choice OfficeLanguage1[] = {{"E-WI", 50}, {"E", 40}, {nullptr, 10}};
// Shared by the programmes IM, EL and KFZ, so a new weight for one of them changes all three.
const Choice TechLanguage1[] = {{"E-TECH", 30}, {"E", 50}, {"", 5}, {nullptr, 15}};
const Choice ItLanguage1[] = {{"E", 80}, {"E-TECH", 20}};
// Still a list to draw from, so a caller can treat each programme's second language alike; 90 of
// 100 draws give null. Six programmes use it: KM, IM, EL, KFZ, FI and VAB.
const Choice NoLanguage[] = {{nullptr, 90}, {"", 10}};
const Choice GymLanguage1[] = {{"E", 95}, {"F", 5}};
// F is also in GymLanguage1 with 5 of 100. Two independent draws give F twice in about 2 of 100
// cases (0.05 times 0.38), so a caller that needs two different languages must compare them.
const Choice GymLanguage2[] = {{"F", 38}, {"SPA", 40}, {"L", 5}, {"RU", 2}, {nullptr, 15}};
const Choice FullTimeLanguage1[] = {{"E", 80}, {"E-WI", 20}};
const Choice FullTimeLanguage2[] = {{"F", 20}, {"SPA", 20}, {nullptr, 60}};
// Englisch is spelt out, while the other language lists use codes; 5 of 100 draws give the word,
// so this column can't be taken for codes alone.
const Choice PrepLanguage1[] = {{nullptr, 45}, {"E", 40}, {"", 10}, {"Englisch", 5}};
const Choice CollegeLanguage1[] = {{"E", 70}, {"E-WI", 30}};
// Null weighs 70 here and 60 in FullTimeLanguage2, so in both a second language is the exception.
const Choice CollegeLanguage2[] = {{"SPA", 30}, {nullptr, 70}};

// An empty {} stands for the occupations of BFW, TG_, VAB and BK, so code that picks one must
// first ask whether there are any. The two language lists at the end of a row have the same type,
// and swapping them compiles.
const Programme Programmes[] = {
    {"KM", "Kaufleute für Büromanagement", 3, 10, 20, OfficeOccupations, OfficeLanguage1,
     NoLanguage},
    {"IM", "Industriemechanik", 3, 10, 14, MetalOccupations, TechLanguage1, NoLanguage},
    {"EL", "Elektrotechnik", 3, 10, 12, ElectricOccupations, TechLanguage1, NoLanguage},
    {"KFZ", "Kraftfahrzeugtechnik", 4, 10, 12, CarOccupations, TechLanguage1, NoLanguage},
    {"FI", "Fachinformatik", 3, 10, 8, ItOccupations, ItLanguage1, NoLanguage},
    {"BFW", "Berufsfachschule Wirtschaft", 2, 10, 10, {}, FullTimeLanguage1, FullTimeLanguage2},
    {"TG_", "Technisches Gymnasium", 3, 11, 12, {}, GymLanguage1, GymLanguage2},
    {"VAB", "Vorqualifizierungsjahr Arbeit/Beruf", 1, 0, 6, {}, PrepLanguage1, NoLanguage},
    {"BK", "Berufskolleg Fachhochschulreife", 1, 12, 6, {}, CollegeLanguage1, CollegeLanguage2},
};

// --- Keys ------------------------------------------------------------------------------------

const KeyRow FixedKeys[] = {
    {"RECHTS-VER", "L", "Beamter/Beamtin auf Lebenszeit", "BaL"},
    {"RECHTS-VER", "P", "Beamter/Beamtin auf Probe", "BaP"},
    {"RECHTS-VER", "W", "Beamter/Beamtin auf Widerruf", "BaW"},
    {"RECHTS-VER", "A", "Angestellte/r", "TB"},
    {"RECHTS-VER", "Z", "Beamter/Beamtin auf Zeit", "BaZ"},
    {"STAAT", "000", "Deutschland", "D"},
    {"STAAT", "163", "Türkei", "TR"},
    {"STAAT", "160", "Russische Föderation", "RUS"},
    {"STAAT", "444", "Kasachstan", "KZ"},
    {"STAAT", "137", "Italien", "I"},
    {"KONFESSION", "RK", "römisch-katholisch", "rk"},
    {"KONFESSION", "EV", "evangelisch", "ev"},
    {"KONFESSION", "ISL", "islamisch", "isl"},
    {"KONFESSION", "ALE", "alevitisch", "ale"},
    {"KONFESSION", "OA", "ohne Angabe", nullptr},
    {"EINTRITT", "NE", "Neueinstellung", "NE"},
    {"EINTRITT", "VS", "Versetzung", "VS"},
    {"EINTRITT", "AB", "Abordnung", "AB"},
    {"AUSTRITT", "RU", "Ruhestand", "RU"},
    {"AUSTRITT", "VS", "Versetzung", "VS"},
    {"AUSTRITT", "EZ", "Elternzeit", "EZ"},
    {"SCHULABSCHLUSS", "HS", "Hauptschulabschluss", "HSA"},
    {"SCHULABSCHLUSS", "RS", "Realschulabschluss", "MR"},
    {"SCHULABSCHLUSS", "FHR", "Fachhochschulreife", "FHR"},
    {"SCHULABSCHLUSS", "AHR", "Allgemeine Hochschulreife", "AHR"},
    {"SCHULABSCHLUSS", "OA", "ohne Abschluss", nullptr},
};

// Each row has the title for men and for women, then their short forms in the same order. The
// women's short form ends in an apostrophe, as in StR', which must be doubled in an SQL literal.
// In the last two rows the short forms are null.
const OfficialTitle OfficialTitles[] = {
    {"Studienrat", "Studienrätin", "StR", "StR'", 30, 18, true},
    {"Oberstudienrat", "Oberstudienrätin", "OStR", "OStR'", 22, 16, true},
    {"Studiendirektor", "Studiendirektorin", "StD", "StD'", 8, 8, true},
    {"Oberstudiendirektor", "Oberstudiendirektorin", "OStD", "OStD'", 1, 1, true},
    {"Studienreferendar", "Studienreferendarin", "StRef", "StRef'", 7, 5, true},
    {"Fachlehrer", "Fachlehrerin", "FL", "FL'", 4, 10, true},
    {"Technischer Lehrer", "Technische Lehrerin", "TL", "TL'", 0, 12, true},
    {"Technischer Oberlehrer", "Technische Oberlehrerin", "TOL", "TOL'", 0, 6, true},
    {"Lehrer im Angestelltenverhältnis", "Lehrerin im Angestelltenverhältnis", nullptr, nullptr, 8,
     8, false},
    {"", "", nullptr, nullptr, 2, 2, false},
};

// --- Companies -------------------------------------------------------------------------------

const Trade Trades[] = {
    {"Autohaus", "IHK", true},        {"Bäckerei", "HWK", true},
    {"Metallbau", "HWK", true},       {"Elektro", "HWK", true},
    {"Sanitär-Heizung", "HWK", true}, {"Malerbetrieb", "HWK", true},
    {"Schreinerei", "HWK", true},     {"Zimmerei", "HWK", true},
    {"Steuerberatung", "12", true},   {"Spedition", "IHK", true},
    {"Druckerei", "IHK", true},       {"Gärtnerei", "LWK", true},
    {"Maschinenbau", "IHK", true},    {"Präzisionsteile", "IHK", true},
    {"Softwarehaus", "IHK", true},    {"Kfz-Werkstatt", "HWK", true},
    {"Stadtwerke", "IHK", false},     {"Kreissparkasse", "IHK", false},
    {"Landratsamt", "", false},       {"Klinikum", "IHK", false},
};
// GmbH & Co. KG holds an ampersand, which HTML and XML need escaped, and e.K. ends in a full stop
// that belongs to it.
const char* const LegalForms[] = {"GmbH", "GmbH & Co. KG", "KG", "e.K.", "AG", "OHG", ""};
const char* const PublisherNames[] = {"Lindenblatt Verlag",      "Kronacher Schulbuchverlag",
                                      "Edition Talweg",          "Verlagshaus Fichtner & Roß",
                                      "Neckarbogen Verlag",      "Bücherstube Süßmann",
                                      "Verlag am Schloßpark",    "Ölberg Medien",
                                      "Werkstatt-Verlag Hölzle", "Kleeblatt Lernmedien",
                                      "Verlag Mühlenweg",        "Edition Große Freiheit"};

// --- Library ---------------------------------------------------------------------------------

const char* const Subjects[] = {
    "Mathematik",     "Deutsch",    "Englisch",       "Französisch",   "Physik",
    "Chemie",         "Biologie",   "Geschichte",     "Erdkunde",      "Gemeinschaftskunde",
    "Wirtschaft",     "Informatik", "Elektrotechnik", "Metalltechnik", "Kfz-Technik",
    "Rechnungswesen", "Musik",      "Kunst",          "Religion",      "Ethik"};
// %1 and %2 are places to fill. Only the first three patterns have a %2, which the third shows to
// be a class; the other seven take the subject alone. Code that fills both must accept that the
// second has nowhere to go.
const char* const TextbookPatterns[] = {"%1 %2",
                                        "%1 %2 – Arbeitsheft",
                                        "%1 für die Klasse %2",
                                        "%1 – Grundlagen",
                                        "%1 für Berufsschulen",
                                        "Übungsbuch %1",
                                        "Formelsammlung %1",
                                        "Prüfungsvorbereitung %1",
                                        "%1 kompakt",
                                        "Lernfelder %1"};
// Each start is a complete noun phrase, so it can stand before any entry of StoryEnds: 12 starts
// and 16 ends give 192 titles.
const char* const StoryStarts[] = {"Das Geheimnis", "Die Reise",    "Der Schatten", "Die Spur",
                                   "Das Lied",      "Der Sommer",   "Die Nacht",    "Das Haus",
                                   "Die Briefe",    "Der Fährmann", "Die Tochter",  "Das Erbe"};
// Each end has to fit after all the starts, as with Das Geheimnis and am Bodensee. An end that
// carries a verb or agrees with the noun would break some of the titles. Fluß and Schloßgarten are
// in the older spelling.
const char* const StoryEnds[] = {"der alten Mühle",   "am Bodensee",      "im Schwarzwald",
                                 "nach Stuttgart",    "über dem Neckar",  "des Uhrmachers",
                                 "von Sankt Georgen", "aus Ankara",       "hinter den Weinbergen",
                                 "im Schloßgarten",   "der weißen Stadt", "ohne Namen",
                                 "am Fluß",           "aus Omsk",         "im Gäu",
                                 "über der Alb"};
// One text contains a semicolon and one double quotes. A tool that splits a script at each
// semicolon without regard to literals would cut a statement in two there.
const char* const Blurbs[] = {"Ein Standardwerk für den Unterricht.",
                              "Mit zahlreichen Übungen und Lösungen.",
                              "Für Schülerinnen und Schüler ab Klasse 7.",
                              "Jugendbuch, ausgezeichnet mit dem Preis der Leserjury.",
                              "Mit Online-Material zum Download.",
                              "Klassensatz der Fachschaft.",
                              "Spannend erzählt, auch für Leseanfänger geeignet.",
                              "Nicht mehr lieferbar; Nachfolgeauflage bestellt.",
                              "Schülerausgabe mit Randspalten und Worterklärungen.",
                              "Der Band enthält das \"Lexikon der Fachbegriffe\"."};

const SchoolKind NeighbourKinds[] = {
    {"Grundschule %1", "GS"},
    {"Realschule %1", "RS"},
    {"Gemeinschaftsschule %1", "GMS"},
    {"Gymnasium %1", "GY"},
    {"Werkrealschule %1", "WRS"},
    {"Sonderpädagogisches Bildungs- und Beratungszentrum %1", "SBBZ"},
    {"Freie Waldorfschule %1", "PRIV"},
    {"Gewerbliche Schule %1", "BS"},
    {"Kaufmännische Schule %1", "BS"},
};

} // namespace

// The span points to a table that lives as long as the program, so it can be kept without a copy.
// Its length comes from the array, so callers see an added row with no count to adjust. The same
// holds for the accessors below that return a span.
std::span<const Origin> origins() {
    return Origins;
}
// Takes the German row by its position. Another row put at the top of Origins would be returned
// here instead, without an error.
const Origin& germanOrigin() {
    return Origins[0];
}
// No row of Origins points to this list, so a caller has to ask for it when the birth was in
// Germany. It holds several spellings of the country, and null in 8 of 100 draws.
std::span<const Choice> birthCountryHere() {
    return BornHere;
}
// Neither postcode nor town is a key: 73760 stands for both Ruit and Nellingen, and Stuttgart has
// five rows. Rows of one town repeat the same fourth value, which a new district of that town must
// repeat too. The district is null in rows that give the town alone.
std::span<const Place> homePlaces() {
    return HomePlaces;
}
// The fourth column is null in all of these rows and filled in all of homePlaces(), so code that
// takes both must test it.
std::span<const Place> foreignPlaces() {
    return ForeignPlaces;
}
std::span<const Place> publisherPlaces() {
    return PublisherPlaces;
}
std::span<const char* const> streets() {
    return Streets;
}
std::span<const char* const> mobilePrefixes() {
    return MobilePrefixes;
}
std::span<const char* const> mailDomains() {
    return MailDomains;
}
std::span<const char* const> nameAdditions() {
    return NameAdditions;
}
std::span<const ContactPattern> contactPatterns() {
    return ContactPatterns;
}
// The order is part of the contract, since the occupation lists of programmes() refer to these
// rows by position.
std::span<const Occupation> occupations() {
    return Occupations;
}
std::span<const OccupationalField> occupationalFields() {
    return OccupationalFields;
}
// The positions in a row count from the start of occupations(): the 2 in the IM row is
// occupations()[2], Industriemechaniker/-in.
std::span<const Programme> programmes() {
    return Programmes;
}
// A code is unique only within its category: VS stands under EINTRITT and AUSTRITT, and OA is ohne
// Angabe for KONFESSION but ohne Abschluss for SCHULABSCHLUSS. The list does not cover each code
// the origins use; 152 and ORT have no row. The short form is null for both OA rows.
std::span<const KeyRow> fixedKeys() {
    return FixedKeys;
}
// A reader must test the short forms for null before use, as Lehrer im Angestelltenverhältnis has
// none.
std::span<const OfficialTitle> officialTitles() {
    return OfficialTitles;
}
// The second column is not a chamber's letters throughout: Steuerberatung has 12 there. The flag
// is false in the last four rows, from Stadtwerke on.
std::span<const Trade> trades() {
    return Trades;
}
std::span<const char* const> legalForms() {
    return LegalForms;
}
std::span<const char* const> publisherNames() {
    return PublisherNames;
}
std::span<const char* const> subjects() {
    return Subjects;
}
// The patterns come back with their markers unfilled; the caller puts in the subject and, where
// there is a %2, the class.
std::span<const char* const> textbookPatterns() {
    return TextbookPatterns;
}
std::span<const char* const> storyStarts() {
    return StoryStarts;
}
std::span<const char* const> storyEnds() {
    return StoryEnds;
}
std::span<const char* const> blurbs() {
    return Blurbs;
}
// Each name holds one %1 to fill. BS belongs to two kinds, Gewerbliche and Kaufmännische Schule,
// so the code does not lead back to a single row.
std::span<const SchoolKind> neighbourKinds() {
    return NeighbourKinds;
}

} // namespace demo
