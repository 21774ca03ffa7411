#pragma once

#include <QString>
#include <initializer_list>

// Builds one export line: fields joined by "~". Every value passes clean(), so a value can never
// split its line (CR and LF are deleted) or shift the fields behind it ("~" becomes "-").
// Lookups that contribute several fields build them with piece() and the line appends the piece
// as it stands.
class LineBuilder {
public:
    // Hears what happened to the values of the line being built beyond the plain copy: values
    // that clean() changed, and codes that no key table knew. The export frame installs one per
    // file (Observing) and names the row in its report; without one nothing is reported.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void valueCorrected(const QString& original) = 0;
        // what: the field in the secretary's words ("Geburtsland"); written: what the line got.
        virtual void unknownCode(const QString& what, const QString& code,
                                 const QString& written) = 0;
    };

    // Installs an observer for its own lifetime; the one before comes back afterwards.
    class Observing {
    public:
        explicit Observing(Observer& observer) : previous_(observer_) { observer_ = &observer; }
        ~Observing() { observer_ = previous_; }
        Observing(const Observing&) = delete;
        Observing& operator=(const Observing&) = delete;

    private:
        Observer* previous_;
    };

    // The next field; the first field of a line gets no separator in front.
    LineBuilder& add(const QString& value);
    // count empty fields.
    LineBuilder& addEmpty(int count = 1);
    // Text from piece(), which brings its own separators.
    LineBuilder& addPiece(const QString& piece);
    QString take() { return std::move(line_); }

    // Each value preceded by "~" and cleaned: what a lookup of several fields returns.
    static QString piece(std::initializer_list<QString> values);
    static QString clean(const QString& value);

    // A builder's note that a key table did not know code and the line got written instead.
    static void reportUnknownCode(const QString& what, const QString& code, const QString& written);

private:
    QString line_;
    bool started_ = false;
    // Builders run on the thread of their export; each export thread has its own observer.
    static thread_local Observer* observer_;
};
