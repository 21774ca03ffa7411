#pragma once

#include "StatementWatchdog.h"
#include "TableDataSet.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QObject;

// The window's database work outside an export (connecting, reading the grid's table) on a
// thread of its own, one task at a time in the order asked. The window's thread only asks and
// hears the answers, which run on it. A task that the database keeps waiting is stopped by
// stopStatement(); one that cannot be stopped (a login) is left behind with the whole thread.
class DatabaseThread {
public:
    // What the tasks work on: the browse table's connection.
    struct Session {
        db::TableDataSet table;
    };
    using Task = std::function<void(Session&)>;

    // Answers go to receiver's thread (the window's).
    explicit DatabaseThread(QObject* receiver);
    // Ends the thread after its task: not for a thread left behind.
    ~DatabaseThread();
    DatabaseThread(const DatabaseThread&) = delete;
    DatabaseThread& operator=(const DatabaseThread&) = delete;

    void run(Task task);
    // From a task: runs answer on the receiver's thread, unless the thread was left behind or
    // the receiver has gone meanwhile.
    void answer(std::function<void()> answer);
    // Any thread, never blocks: stops the statement running now; the next task runs again.
    void stopStatement() noexcept;
    // Whether no task runs or waits.
    bool idle() const;
    // From now on no answer reaches the receiver and no waiting task starts; once its task has
    // returned, the thread closes its connection and ends. The caller keeps it in LeftBehind.
    void leaveBehind() noexcept;

private:
    void serve();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    bool running_ = false;
    bool ending_ = false;
    bool leftBehind_ = false;
    QObject* receiver_;
    Session session_;
    db::StatementWatchdog watchdog_;
    // Last, so that it starts after everything it uses.
    std::thread thread_;
};
