#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstdio>

// Bytes appended one after the other and read again by their place, for what an export would
// otherwise hold in memory as it grows with the data (the report's problem lines, the keys of a
// file comparison): a temporary file without a name (std::tmpfile: for its owner alone, gone
// with the process), written in pieces of 64 KB, or smaller where many spools are open at once.
// Without one (no temporary folder) the bytes stay in memory.
class Spool {
public:
    static constexpr qsizetype DefaultFlushBytes = 64 * 1024;

    explicit Spool(qsizetype flushBytes = DefaultFlushBytes);
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    qint64 size() const { return written_ + buffer_.size(); }
    // Whether bytes were lost (the disk full): reads fail from then on.
    bool failed() const { return failed_; }

    void append(QByteArrayView bytes) {
        buffer_.append(bytes);
        if (file_ && buffer_.size() >= flushBytes_)
            flush();
    }

    // Reads size bytes from at on into target; false when they cannot be read.
    bool read(qint64 at, qint64 size, char* target) const;

    // Hands the bytes from at on, size of them, to take(QByteArrayView) in pieces; false when
    // they cannot be read or take refuses them.
    template <typename Take> bool read(qint64 at, qint64 size, Take&& take) const {
        QByteArray piece;
        while (size > 0) {
            const qint64 part = std::min<qint64>(size, DefaultFlushBytes);
            piece.resize(qsizetype(part));
            if (!read(at, part, piece.data()) || !take(QByteArrayView(piece)))
                return false;
            at += part;
            size -= part;
        }
        return true;
    }

private:
    void flush();

    qsizetype flushBytes_;
    std::FILE* file_;
    QByteArray buffer_;
    qint64 written_ = 0;
    bool failed_ = false;
};
