#include "LineBuilder.h"

thread_local LineBuilder::Observer* LineBuilder::observer_ = nullptr;

LineBuilder& LineBuilder::add(const QString& value) {
    if (started_)
        line_ += u'~';
    started_ = true;
    line_ += clean(value);
    return *this;
}

LineBuilder& LineBuilder::addEmpty(int count) {
    for (int i = 0; i < count; ++i)
        add(QString());
    return *this;
}

LineBuilder& LineBuilder::addPiece(const QString& piece) {
    started_ = true;
    line_ += piece;
    return *this;
}

QString LineBuilder::piece(std::initializer_list<QString> values) {
    QString text;
    for (const QString& v : values) {
        text += u'~';
        text += clean(v);
    }
    return text;
}

QString LineBuilder::clean(const QString& value) {
    if (!value.contains(u'~') && !value.contains(u'\r') && !value.contains(u'\n'))
        return value;
    QString cleaned;
    cleaned.reserve(value.size());
    for (QChar c : value) {
        if (c == u'\r' || c == u'\n')
            continue;
        cleaned += c == u'~' ? QChar(u'-') : c;
    }
    if (observer_)
        observer_->valueCorrected(value);
    return cleaned;
}

void LineBuilder::reportUnknownCode(const QString& what, const QString& code,
                                    const QString& written) {
    if (observer_)
        observer_->unknownCode(what, code, written);
}
