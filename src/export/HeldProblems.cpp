/*
 * Serialises line problems one after another into a spool and later decodes them for a callback.
 * add() writes each record as its byte count followed by its fields, and tell() walks from one
 * count to the next, so both must keep the same order and types of fields.
 */
#include "HeldProblems.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

void HeldProblems::add(const LineProblem& problem) {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(problem.row) << problem.keyColumn << problem.key << problem.failure
            << qint32(problem.notes.size());
        for (const LineNote& note : problem.notes)
            out << qint32(note.kind) << note.what << note.value << note.written;
    }
    // Each record after its size, so that it is read back in one piece.
    const qint32 size = qint32(bytes.size());
    spool_.append(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
    spool_.append(bytes);
    ++count_;
}

bool HeldProblems::tell(const std::function<void(const LineProblem&)>& tell) const {
    qint64 at = 0;
    QByteArray bytes;
    for (int i = 0; i < count_; ++i) {
        qint32 size = 0;
        // By the time a later record fails, the problems before it have already been handed to the
        // callback.
        if (!spool_.read(at, sizeof size, reinterpret_cast<char*>(&size)) || size < 0)
            return false;
        // With a first record of 100 bytes, its fields start at 4 and the next size at 104.
        at += sizeof size;
        bytes.resize(size);
        if (!spool_.read(at, size, bytes.data()))
            return false;
        at += size;
        LineProblem problem;
        qint32 row = 0;
        qint32 notes = 0;
        QDataStream in(bytes);
        in >> row >> problem.keyColumn >> problem.key >> problem.failure >> notes;
        // A wrong count cannot keep this running: the first failed read ends it.
        for (qint32 n = 0; n < notes && in.status() == QDataStream::Ok; ++n) {
            qint32 kind = 0;
            LineNote note{};
            in >> kind >> note.what >> note.value >> note.written;
            note.kind = LineNote::Kind(kind);
            problem.notes.append(note);
        }
        if (in.status() != QDataStream::Ok)
            return false;
        problem.row = row;
        tell(problem);
    }
    return true;
}
