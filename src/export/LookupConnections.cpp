/*
 * Keeps a fixed set of extra database connections, each paired with a thread, and hands out those
 * that are open. Opening first drops what the lanes held: an idle lane just disconnects, while a
 * busy one gives its connection and thread away and gets new ones. Without a connection string the
 * lanes stay closed.
 */
#include "LookupConnections.h"

#include "AbandonedCalls.h"
#include "DbError.h"

LookaheadLane::LookaheadLane(const QString& name)
    : name_(name), data_(std::make_unique<db::QueryDataSet>(name)),
      thread_(std::make_unique<db::CallThread>()) {}

LookaheadLane::~LookaheadLane() {
    drop();
}

void LookaheadLane::start(std::function<void()> task) {
    // A stop meant for the task before is over.
    data_->resume();
    thread_->start(std::move(task));
}

void LookaheadLane::drop() {
    if (!thread_->busy()) {
        data_->disconnect();
        return;
    }
    data_->interrupt();
    // Taken before the call below, whose arguments move data_ away in no fixed order.
    const QSqlDatabase connection = data_->database();
    db::AbandonedCalls::add(std::move(thread_), std::shared_ptr<db::QueryDataSet>(std::move(data_)),
                            connection);
    data_ = std::make_unique<db::QueryDataSet>(name_);
    thread_ = std::make_unique<db::CallThread>();
}

LookupConnections::LookupConnections() {
    for (int i = 1; i <= Count; ++i)
        lanes_.push_back(std::make_unique<LookaheadLane>(QStringLiteral("QueryVoraus%1").arg(i)));
}

LookupConnections::~LookupConnections() = default;

void LookupConnections::setConnectionString(const QString& connectionString) {
    connectionString_ = connectionString;
}

void LookupConnections::open() {
    close();
    if (connectionString_.isEmpty())
        return;
    // They only speed the export up: a server that takes no more connections leaves the lookups
    // to the work query, asked between blocks.
    for (const auto& lane : lanes_) {
        try {
            lane->data().connect(connectionString_);
        } catch (const db::DbError&) {
            // close() has left the lane idle, so this only disconnects it and the loop tries the
            // next one.
            lane->drop();
        }
    }
}

void LookupConnections::connect(const QString& connectionString) {
    setConnectionString(connectionString);
    open();
}

void LookupConnections::close() {
    for (const auto& lane : lanes_)
        lane->drop();
}

// The pointers stay valid across open() and close(), since drop() replaces a lane's contents, not
// the lane.
std::vector<LookaheadLane*> LookupConnections::openLanes() const {
    std::vector<LookaheadLane*> open;
    for (const auto& lane : lanes_) {
        if (lane->connected())
            open.push_back(lane.get());
    }
    return open;
}
