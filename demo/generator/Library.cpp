/*
 * Fills artikel and artikel_info until the media count of the context is reached. LibraryWriter
 * starts with a fixed set of awkward titles, then rolls for class sets, stories, magazines and
 * audio-visual media. Each kind builds one Medium, all but the magazines through book(), and hands
 * it to write(), which makes one artikel row per copy. The counter written_ drives the ids, the
 * inventory numbers and the end of the loop. Publishers must exist in the context beforehand,
 * since entries are drawn from their list.
 */
#include "GeneratorAreas.h"
#include "TextForms.h"

#include <algorithm>

namespace demo {

namespace {

const char* const Magazines[] = {"Technik heute", "Lernwelt Chemie", "Schulpraxis Deutsch",
                                 "Neckar-Rundschau Schulausgabe", "Geschichte erleben"};
const char* const AudioVisual[] = {"Film: Die Alb im Wandel der Jahreszeiten",
                                   "Hörbuch: Sagen aus Württemberg", "Lernsoftware Bruchrechnen",
                                   "Dokumentation: Wasser ist Leben", "Hörspiel: Der Fährmann"};

// An empty text and null are separate choices here, 30 percent apiece.
const Choice LendingStatus[] = {{"", 30}, {nullptr, 30}, {"A", 20}, {"V", 15}, {"G", 3}, {"R", 2}};
const Choice MediumGroup[] = {{"SB", 60}, {"LEX", 10}, {"SACH", 30}};
const Choice StoryGroup[] = {{"BEL", 70}, {"JUG", 30}};
// These weights add up to 200, so null takes 125 of 200, or 62.5 percent.
const Choice StorySubtitle[] = {
    {"Roman", 30}, {"Erzählung", 20}, {"Jugendroman", 20}, {"Band 2", 5}, {nullptr, 125}};
const Choice Edition[] = {{nullptr, 50},
                          {"2. Auflage", 20},
                          {"Neubearbeitung", 10},
                          {"3., überarb. Auflage", 10},
                          {"Sonderausgabe", 10}};

// The ISBN-13 check digit over the first twelve digits.
char isbnCheckDigit(const QByteArray& digits) {
    // Weights 1 and 3 alternate. For 978314000123 the sum is 74, and 10 - 4 gives 6; when the sum
    // ends in 0, the outer % 10 turns the 10 into 0.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The ISSN check character over the first seven digits.
char issnCheckDigit(const QByteArray& digits) {
    // The weights fall from 8 to 2. For 1234567 the sum is 112, which leaves 2 modulo 11, so the
    // check value is 9; a remainder of 1 gives 10, written as X, and a remainder of 0 gives 0.
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (digits[i] - '0') * (8 - i);
    const int check = (11 - sum % 11) % 11;
    return check == 10 ? 'X' : static_cast<char>('0' + check);
}

QByteArray inventoryNumber(int n) {
    return number(n).rightJustified(6, '0');
}

// A title with its data; every copy becomes an artikel row of its own.
struct Medium {
    // Fields that a kind of medium leaves unset stay null, apart from the type, which starts as B,
    // and the publisher, where 0 stands for none.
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

class LibraryWriter {
public:
    explicit LibraryWriter(GeneratorContext& context)
        : context_(context), random_(context.random) {}

    void run() {
        writeFixedMedia();
        // The shares count titles, not rows, as a class set can add 20 at once. A story with two
        // copies may pass the target by one.
        while (written_ < context_.mediaCount) {
            const int roll = random_.below(100);
            if (roll < 45)
                writeClassSet();
            else if (roll < 85)
                writeStory();
            else if (roll < 93)
                writeMagazine();
            else
                writeAudioVisual();
        }
    }

private:
    QByteArray isbn(std::size_t publisherIndex) {
        // The index modulo 90 keeps the prefix at two digits, so the number has the twelve digits
        // the check needs. Publisher index 4 and title 123 give 978-3-14-000123-6.
        const QByteArray prefix = number(10 + static_cast<qint64>(publisherIndex) % 90);
        const QByteArray title = number(random_.between(0, 999999)).rightJustified(6, '0');
        QByteArray plain = "9783" + prefix + title;
        plain += isbnCheckDigit(plain);
        return "978-3-" + prefix + '-' + title + '-' + plain.right(1);
    }

    // An author key; a few name no author at all.
    QByteArray author() {
        // Matches no written key as long as authorCount is below 99999.
        if (random_.percent(3))
            return QByteArray("AU99999");
        return "AU" + number(random_.between(1, context_.authorCount)).rightJustified(5, '0');
    }

    void write(const Medium& medium, int copies) {
        for (int copy = 0; copy < copies; ++copy) {
            // Raised before use, so the first copy has id 500001 and inventory number 000001.
            ++written_;
            const qint64 arId = ArIdBase + written_;
            context_.tables.artikel.row()
                .integer(arId)
                .text(inventoryNumber(written_))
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
            // Authors repeat for each copy, whereas the keyword and the lending status are drawn
            // copy by copy.
            InsertBatch& info = context_.tables.artikelInfo;
            if (random_.percent(10))
                info.row().integer(arId).text("SCHLAGWORT").text(random_.pick(subjects()));
            for (const QByteArray& key : medium.authors)
                info.row().integer(arId).text("AUTOR").text(key);
        }
    }

    Medium book(QByteArray title) {
        Medium medium;
        medium.title = std::move(title);
        const std::vector<qint64>& publishers = context_.publishers;
        // Drawn in every case, because the ISBN takes its prefix from this publisher even for the
        // 15 percent of books that record none.
        const std::size_t publisherIndex =
            static_cast<std::size_t>(random_.below(static_cast<int>(publishers.size())));
        if (random_.percent(85))
            medium.publisher = publishers[publisherIndex];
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
    }

    // Media that every demo database holds, whatever its size: line breaks, quotes, other
    // scripts, missing titles and a publisher that does not exist.
    void writeFixedMedia() {
        // The rows written here, 11 with the double copy, count towards the target, which the
        // context sets to at least 120.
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
        // Replaces whatever book() drew with 399999, which lies below the first company id.
        lost.publisher = MissingPublisher;
        write(lost, 1);
    }

    // A class set: many copies with one title.
    void writeClassSet() {
        const QByteArray subject = random_.pick(subjects());
        const QByteArray grade = number(random_.between(5, 13));
        Medium medium = book(fill(random_.pick(textbookPatterns()), subject, grade));
        medium.group = choose(random_, MediumGroup);
        medium.signature = initials(subject, 3) + ' ' + grade;
        medium.series = random_.percent(30) ? "Reihe Schule und Beruf" : QByteArray();
        medium.volume = random_.percent(20) ? number(random_.between(1, 4)) : QByteArray();
        if (random_.percent(10))
            medium.contents = "Teil A: Grundlagen\nTeil B: Anwendungen\nTeil C: Lösungen";
        // Copies are cut to what the target leaves: a draw of 12 with 5 rows open writes 5.
        write(medium,
              std::min(random_.between(3, 20), std::max(1, context_.mediaCount - written_)));
    }

    void writeStory() {
        // A statement of its own fixes that the start is drawn before the end; inside one sum the
        // order of the two draws would be open.
        const QByteArray start = random_.pick(storyStarts());
        Medium medium = book(start + ' ' + random_.pick(storyEnds()));
        medium.subtitle = choose(random_, StorySubtitle);
        medium.group = choose(random_, StoryGroup);
        medium.signature = "BEL " + initials(medium.title, 3);
        if (random_.percent(15))
            medium.contents = "Eine Geschichte über Freundschaft, Mut und den Sommer, in "
                              "dem sich alles änderte.";
        write(medium, random_.percent(10) ? 2 : 1);
    }

    void writeMagazine() {
        // Built without book(), so a magazine has no ISBN, authors, pages or edition, and its
        // publisher is set in every case.
        Medium medium;
        medium.title = random_.pick(Magazines);
        medium.type = "ZS";
        medium.group = "ZS";
        // The range starts at 1000000 so that there are seven digits without padding; 1234567
        // becomes 1234-5679.
        const QByteArray plain = number(random_.between(1000000, 9999999));
        medium.issn = plain.left(4) + '-' + plain.mid(4) + issnCheckDigit(plain);
        const int year = random_.between(2015, CurrentYear);
        medium.year = number(year);
        medium.issue = number(random_.between(1, 12)) + '/' + number(year);
        medium.publisher = context_.publishers[static_cast<std::size_t>(
            random_.below(static_cast<int>(context_.publishers.size())))];
        write(medium, 1);
    }

    void writeAudioVisual() {
        Medium medium = book(random_.pick(AudioVisual));
        medium.type = random_.percent(50) ? "DVD" : (random_.percent(50) ? "CD" : "CD-ROM");
        medium.group = "AV";
        // book() has filled these as for a printed title, so they are cleared afterwards.
        medium.isbn = QByteArray();
        medium.pages = QByteArray();
        write(medium, 1);
    }

    GeneratorContext& context_;
    // A reference, as a copy would run a sequence of its own and leave the shared one standing
    // still.
    Random& random_;
    int written_ = 0;
};

} // namespace

void writeMedia(GeneratorContext& context) {
    LibraryWriter(context).run();
}

} // namespace demo
