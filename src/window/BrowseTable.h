#pragma once

#include "DatabaseThread.h"
#include "TableModel.h"

#include <QObject>
#include <QString>

class QAbstractItemModel;

// The browse table TableX: the table the grid shows while the user browses. Its rows are read on
// the window's database thread in pages (db::TableModel): the grid shows the first rows as soon
// as they are read, and memory does not grow with the table.
class BrowseTable : public QObject {
    Q_OBJECT

public:
    explicit BrowseTable(QObject* parent = nullptr);

    // The thread the table is read on; it must outlive every open().
    void setDatabaseThread(DatabaseThread* thread) { thread_ = thread; }

    void setTableName(const QString& table) { tableName_ = table; }
    const QString& tableName() const { return tableName_; }

    // Reads the table anew; opened() once its first rows show, failed() with the database's
    // message when it cannot be read.
    void open();
    // Empties the grid and stops a read still running.
    void close();
    // Whether the grid shows the table, and whether its first rows are being read.
    bool isOpen() const { return open_; }
    bool isOpening() const { return opening_; }
    QAbstractItemModel* model() const { return const_cast<db::TableModel*>(&model_); }

    // What a task on the database thread needs to read the table: taken on the window's
    // thread, which keeps the table's name and its thread to itself.
    struct Reading {
        BrowseTable* table;
        DatabaseThread* thread;
        QString name;
        quint64 opening;
        // On the database thread: reads the first rows of the table and then counts them, and
        // answers both; gives the failure's message, empty when the rows were read.
        QString read(DatabaseThread::Session& session) const;
    };
    // For a task that opens the table itself (connecting): close(), and what the task reads.
    Reading beginOpen();

signals:
    void opened();
    void failed(const QString& message);

private:
    void readPage(int page);
    void show(quint64 opening, const db::TablePage& page);

    DatabaseThread* thread_ = nullptr;
    db::TableModel model_;
    QString tableName_;
    bool open_ = false;
    bool opening_ = false;
    // Counts the openings, so that an answer for a table shown before is dropped.
    quint64 openings_ = 0;
};
