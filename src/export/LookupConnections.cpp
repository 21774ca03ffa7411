/*
 * Runs database work on extra connections, each owned by a lane with one thread that takes a
 * single task at a time. start() hands over a task under the lane's mutex, serve() runs it
 * unlocked, and the owner learns of its end through busy_ and fetches what it threw with
 * takeFailure(). LookupConnections logs the lanes in through such tasks, and its close() either
 * waits for a lane or, during a login, gives it away and puts a fresh one in its place.
 */
#include "LookupConnections.h"

#include "DbError.h"
#include "LeftBehind.h"
#include "StatementWatchdog.h"

#include <stdexcept>

namespace {

QString laneName(int number) {
    return QStringLiteral("QueryVoraus%1").arg(number);
}

QString sourceLaneName() {
    return QStringLiteral("QueryQuelleVoraus");
}

} // namespace

LookaheadLane::LookaheadLane(const QString& name) : data_(name), thread_([this] { serve(); }) {}

LookaheadLane::~LookaheadLane() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

bool LookaheadLane::busy() const {
    const std::lock_guard lock(mutex_);
    return busy_;
}

bool LookaheadLane::ready() const {
    // Once idle, the data set is this thread's to look at.
    return !busy() && data_.isConnected();
}

void LookaheadLane::start(std::function<void()> task) {
    {
        const std::lock_guard lock(mutex_);
        if (busy_)
            throw std::logic_error("lookahead lane busy");
        task_ = std::move(task);
        // Set here and not by the thread, so that a wait() right after start() cannot return
        // before the task has run.
        busy_ = true;
        // A failure nobody took is dropped, so that it is not mistaken for the new task's.
        failure_ = nullptr;
    }
    wake_.notify_one();
}

void LookaheadLane::wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !busy_; });
}

bool LookaheadLane::waitFor(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, time, [this] { return !busy_; });
}

bool LookaheadLane::loggingIn() const {
    const std::lock_guard lock(mutex_);
    return loggingIn_;
}

std::exception_ptr LookaheadLane::takeFailure() {
    const std::lock_guard lock(mutex_);
    return std::exchange(failure_, nullptr);
}

void LookaheadLane::logIn(const QString& connectionString) {
    {
        // Set before the task starts; the task clears it as it ends.
        const std::lock_guard lock(mutex_);
        loggingIn_ = true;
    }
    start([this, connectionString] {
        try {
            data_.connect(connectionString);
        } catch (const db::DbError&) {
            // A server that takes no more connections leaves the lookups to the work query.
        }
        bool leftBehind = false;
        {
            // Both flags change hands under one lock: either leaveBehindIfLoggingIn() comes first
            // and the connection is closed below, or it finds the login over and the owner closes
            // it.
            const std::lock_guard lock(mutex_);
            loggingIn_ = false;
            leftBehind = leftBehind_;
        }
        if (leftBehind)
            data_.disconnect();
    });
}

bool LookaheadLane::leaveBehindIfLoggingIn() {
    const std::lock_guard lock(mutex_);
    leftBehind_ = loggingIn_;
    return leftBehind_;
}

void LookaheadLane::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return (busy_ && task_) || ending_; });
        // A task handed over before the end was asked for still runs; the thread leaves only
        // without one.
        if (!task_)
            return;
        std::function<void()> task = std::move(task_);
        task_ = nullptr;
        lock.unlock();
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        // What the task holds goes on this thread, before the owner hears that it is done.
        task = nullptr;
        lock.lock();
        failure_ = failure;
        busy_ = false;
        done_.notify_all();
    }
}

LookupConnections::LookupConnections() {
    for (int i = 1; i <= Count; ++i)
        lanes_.push_back(std::make_unique<LookaheadLane>(laneName(i)));
    sourceLane_ = std::make_unique<LookaheadLane>(sourceLaneName());
}

LookupConnections::~LookupConnections() = default;

void LookupConnections::setConnectionString(const QString& connectionString) {
    connectionString_ = connectionString;
}

void LookupConnections::logIn(LookaheadLane& lane) {
    if (watchdog_)
        watchdog_->watch(lane.data().canceller());
    lane.logIn(connectionString_);
}

void LookupConnections::open() {
    // Ends the previous export's connections first, so that each lane is idle when its login
    // starts.
    close();
    if (connectionString_.isEmpty())
        return;
    open_ = true;
    for (const auto& lane : lanes_)
        logIn(*lane);
}

LookaheadLane* LookupConnections::sourceLane() {
    if (!open_)
        return nullptr;
    // Logged in after the lookups' lanes, at the export's first file.
    if (!sourceLaneOpened_) {
        sourceLaneOpened_ = true;
        logIn(*sourceLane_);
    }
    return sourceLane_.get();
}

void LookupConnections::close(std::unique_ptr<LookaheadLane>& lane, const QString& name) {
    if (lane->leaveBehindIfLoggingIn()) {
        // Its login has no statement to stop; it closes itself once the login is done.
        if (watchdog_)
            watchdog_->unwatch(lane->data().canceller());
        // Ownership goes for good: the lane's destructor, which would join the thread and so wait
        // for the login, does not run.
        LeftBehind::keep(std::move(lane));
        lane = std::make_unique<LookaheadLane>(name);
        return;
    }
    // The data set belongs to the lane's thread until the task is done; only then may it be
    // disconnected from here.
    lane->wait();
    lane->takeFailure();
    if (watchdog_)
        watchdog_->unwatch(lane->data().canceller());
    lane->data().disconnect();
}

void LookupConnections::close() {
    for (std::size_t i = 0; i < lanes_.size(); ++i)
        close(lanes_[i], laneName(int(i) + 1));
    if (sourceLaneOpened_)
        close(sourceLane_, sourceLaneName());
    open_ = false;
    sourceLaneOpened_ = false;
}
