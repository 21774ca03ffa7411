/*
 * Splits the appended bytes between a temporary file, holding the first written_ of them, and
 * buffer_, holding those after; flush() moves the buffer into the file, and a read may span both.
 */
#include "Spool.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

Spool::Spool(qsizetype flushBytes) : flushBytes_(flushBytes), file_(std::tmpfile()) {}

Spool::~Spool() {
    if (file_)
        std::fclose(file_);
}

void Spool::flush() {
    const char* data = buffer_.constData();
    qsizetype left = buffer_.size();
    while (left > 0 && !failed_) {
        const ssize_t done = ::write(fileno(file_), data, std::size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            failed_ = true;
            break;
        }
        data += done;
        left -= qsizetype(done);
        written_ += done;
    }
    // Emptied after a failure too, so that later appends do not pile up in memory.
    buffer_.clear();
}

bool Spool::read(qint64 at, qint64 size, char* target) const {
    if (failed_ || at < 0 || size < 0 || at + size > this->size())
        return false;
    while (size > 0 && at < written_) {
        // pread leaves the file offset alone, so the next flush still writes at the end.
        const ssize_t got =
            ::pread(fileno(file_), target, std::size_t(std::min(size, written_ - at)), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        target += got;
        at += got;
        size -= got;
    }
    // With written_ 65536, 10 bytes from 65530 take six from the file, then four from the buffer's
    // start.
    if (size > 0)
        std::memcpy(target, buffer_.constData() + (at - written_), std::size_t(size));
    return true;
}
