#pragma once

#include "QueryDataSet.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace db {
class StatementWatchdog;
}

// One extra connection of an export with the thread that logs in and asks on it, the same thread
// for every block of the export (BlockLookups), or that opens a source's statements (SourceRows).
// It runs one task at a time.
class LookaheadLane {
public:
    explicit LookaheadLane(const QString& name);
    // Ends the thread once its task is done: a task must have been stopped or waited for.
    ~LookaheadLane();
    LookaheadLane(const LookaheadLane&) = delete;
    LookaheadLane& operator=(const LookaheadLane&) = delete;

    // The data set the tasks ask on; used by the lane's thread while a task runs.
    db::QueryDataSet& data() { return data_; }
    // Idle, and logged in: it may take a block.
    bool ready() const;
    bool busy() const;

    // Runs the task on the lane's thread; what it throws is kept for takeFailure(). Throws
    // std::logic_error when a task still runs.
    void start(std::function<void()> task);
    // Until the task is done.
    void wait();
    // At most time for the task; true once it is done.
    bool waitFor(std::chrono::milliseconds time);
    // Whether the task running is the login.
    bool loggingIn() const;
    std::exception_ptr takeFailure();
    // Any thread, never blocks: stops the task's statement and every further one.
    void stop() noexcept { data_.canceller().stop(); }

    // Starts the login; a login the database refuses leaves the lane closed.
    void logIn(const QString& connectionString);
    // True when the lane is still logging in: it is then to be left behind, and closes its
    // connection itself once the login is done.
    bool leaveBehindIfLoggingIn();

private:
    void serve();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::function<void()> task_;
    bool busy_ = false;
    bool ending_ = false;
    std::exception_ptr failure_;
    bool loggingIn_ = false;
    bool leftBehind_ = false;
    db::QueryDataSet data_;
    // Last, so that it starts after everything it uses.
    std::thread thread_;
};

// The extra connections on which an export asks the row lookups of the blocks ahead
// (BlockLookups), each with its thread: two, so that while one waits for the database the
// other's answer is read, and the lines of a block are written meanwhile. They log in anew for
// every export, on their own threads while the export begins, and close at its end: a connection
// that failed during one export (the server ended it, the network broke) costs the next one
// nothing. One more runs the statements of a file's source (SourceRows); it logs in at the
// export's first file.
class LookupConnections {
public:
    static constexpr int Count = 2;

    LookupConnections();
    // The lanes must be closed (close()).
    ~LookupConnections();
    LookupConnections(const LookupConnections&) = delete;
    LookupConnections& operator=(const LookupConnections&) = delete;

    // The login the connections open with (it stays in memory as long as this object keeps it).
    void setConnectionString(const QString& connectionString);
    // The watchdog whose stops and time limit reach the lanes' statements.
    void setWatchdog(db::StatementWatchdog* watchdog) { watchdog_ = watchdog; }
    // Starts the logins and returns at once. Never fails.
    void open();
    // Waits for the lanes' tasks and closes their connections; a lane still logging in is left
    // behind (its login has a time limit, and no export waits for it).
    void close();

    // Every lane; those ready() may take a block.
    const std::vector<std::unique_ptr<LookaheadLane>>& lanes() const { return lanes_; }
    // The lane that runs a source's statements while the export thread moves the progress or
    // reads the part before; its login starts at the first call of an export. Null before open()
    // and after close().
    LookaheadLane* sourceLane();

private:
    void logIn(LookaheadLane& lane);
    // Waits for the lane's task and closes its connection; a lane still logging in is left
    // behind, and a new one with this name takes its place.
    void close(std::unique_ptr<LookaheadLane>& lane, const QString& name);

    QString connectionString_;
    db::StatementWatchdog* watchdog_ = nullptr;
    std::vector<std::unique_ptr<LookaheadLane>> lanes_;
    std::unique_ptr<LookaheadLane> sourceLane_;
    bool open_ = false;
    bool sourceLaneOpened_ = false;
};
