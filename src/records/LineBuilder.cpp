#include "LineBuilder.h"

#include <algorithm>

LineBuilder& LineBuilder::add(const QString& value) {
    if (fieldCount_ > 0)
        line_ += u'~';
    ++fieldCount_;
    line_ += clean(value);
    return *this;
}

LineBuilder& LineBuilder::addEmpty(int count) {
    for (int i = 0; i < count; ++i)
        add(QString());
    return *this;
}

LineBuilder& LineBuilder::addFields(const QStringList& values) {
    for (const QString& value : values)
        add(value);
    return *this;
}

QString LineBuilder::clean(const QString& value) {
    // One pass over the value: every field of every line comes through here.
    const auto breaksLine = [](QChar c) { return c == u'~' || c == u'\r' || c == u'\n'; };
    if (std::none_of(value.cbegin(), value.cend(), breaksLine))
        return value;
    QString cleaned;
    cleaned.reserve(value.size());
    for (QChar c : value) {
        if (c == u'\r' || c == u'\n')
            continue;
        cleaned += c == u'~' ? QChar(u'-') : c;
    }
    notes_.valueCorrected(value);
    return cleaned;
}
