#pragma once

#include "CallThread.h"
#include "QueryDataSet.h"

#include <QList>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// One extra connection of an export with the thread that asks on it, the same thread for every
// block of the export (BlockLookups).
class LookaheadLane {
public:
    explicit LookaheadLane(const QString& name);
    // A task still running is given up, never waited for.
    ~LookaheadLane();
    LookaheadLane(const LookaheadLane&) = delete;
    LookaheadLane& operator=(const LookaheadLane&) = delete;

    // The data set the tasks ask on; used by the lane's thread while a task runs.
    db::QueryDataSet& data() { return *data_; }
    bool connected() const { return data_->isConnected(); }

    // Runs the task on the lane's thread; what it throws is kept for takeFailure().
    void start(std::function<void()> task);
    // True once the task is done; false when the time ran out first.
    bool waitFor(std::chrono::milliseconds time) { return thread_->waitFor(time); }
    bool busy() const { return thread_->busy(); }
    std::exception_ptr takeFailure() { return thread_->takeFailure(); }
    // Cancels the statement of the running task and every further one (never blocks).
    void stop() { data_->interrupt(); }

    // Closes the connection. A task that still runs (a driver that does not come back after its
    // cancel) keeps the connection and the thread until it returns: the lane goes on with a
    // connection that is closed and a thread of its own.
    void drop();

private:
    QString name_;
    std::unique_ptr<db::QueryDataSet> data_;
    std::unique_ptr<db::CallThread> thread_;
};

// The extra connections on which an export asks the row lookups of the blocks ahead
// (BlockLookups), each with its thread: two, so that while one waits for the database the
// other's answer is read, and the lines of a block are written meanwhile. They are opened anew
// for every export and closed at its end: a connection that failed during one export (the
// server ended it, the network broke) costs the next one nothing.
class LookupConnections {
public:
    static constexpr int Count = 2;

    LookupConnections();
    ~LookupConnections();
    LookupConnections(const LookupConnections&) = delete;
    LookupConnections& operator=(const LookupConnections&) = delete;

    // The login the connections open with (it stays in memory as long as this object keeps it).
    void setConnectionString(const QString& connectionString);
    // Opens the connections anew; those the database refuses stay closed. Never fails.
    void open();
    // setConnectionString() and open().
    void connect(const QString& connectionString);
    // Closes the connections; a lane whose task does not come back is given up.
    void close();

    // The lanes whose connection is open.
    std::vector<LookaheadLane*> openLanes() const;

private:
    QString connectionString_;
    std::vector<std::unique_ptr<LookaheadLane>> lanes_;
};
