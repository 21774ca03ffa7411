#include "ExportJob.h"

#include <exception>

void ExportJob::Messages::show(Kind kind, const QString& text) {
    {
        const std::lock_guard lock(job_.mutex_);
        ++job_.waitingForUser_;
    }
    messenger_.show(kind, text);
    const std::lock_guard lock(job_.mutex_);
    --job_.waitingForUser_;
    // The grace of a stop begins again once the user has answered.
    job_.graceFrom_ = std::chrono::steady_clock::now();
}

ExportJob::ExportJob(DataSets dataSets, Messenger& messenger, ExportFrontEnd* frontEnd)
    : dataSets_(std::move(dataSets)), messages_(*this, messenger),
      commands_(std::make_unique<ExportCommands>(*dataSets_.work, *dataSets_.rows, messages_,
                                                 frontEnd)) {
    lookupsAhead_.setWatchdog(&watchdog_);
    commands_->askLookupsAheadOn(lookupsAhead_);
    commands_->stopWhen(stopRequested_);
}

ExportJob::~ExportJob() {
    if (thread_.joinable())
        thread_.join();
}

void ExportJob::start(std::function<void(ExportCommands&)> body) {
    watchdog_.setTimeLimit(commands_->statementTimeout());
    for (db::QueryDataSet* data : {dataSets_.work.get(), dataSets_.rows.get()}) {
        // A stop of an earlier export is over.
        data->canceller().resume();
        watchdog_.watch(data->canceller());
    }
    thread_ = std::thread([this, body = std::move(body)] { run(body); });
}

void ExportJob::run(const std::function<void(ExportCommands&)>& body) {
    try {
        body(*commands_);
    } catch (...) {
        // The commands end with their own messages; nothing else may end the thread early.
    }
    lookupsAhead_.close();
    for (db::QueryDataSet* data : {dataSets_.work.get(), dataSets_.rows.get()})
        watchdog_.unwatch(data->canceller());
    bool givenUp = false;
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
        givenUp = givenUp_;
    }
    ended_.notify_all();
    // Nobody takes them back: they go on this thread.
    if (givenUp) {
        dataSets_.work->disconnect();
        dataSets_.rows->disconnect();
    }
}

void ExportJob::requestStop() noexcept {
    {
        const std::lock_guard lock(mutex_);
        if (!stopRequested_)
            graceFrom_ = std::chrono::steady_clock::now();
        stopRequested_ = true;
    }
    watchdog_.stopAll();
}

ExportJob::State ExportJob::check() {
    {
        const std::lock_guard lock(mutex_);
        // A thread given up closes its connections itself, which may take long: it is not joined.
        if (givenUp_)
            return State::GivenUp;
        if (finished_) {
            if (thread_.joinable())
                thread_.join();
            return State::Finished;
        }
        if (!stopRequested_ || waitingForUser_ > 0 ||
            std::chrono::steady_clock::now() - graceFrom_ < StopGrace)
            return State::Running;
        givenUp_ = true;
    }
    commands_->abandon();
    return State::GivenUp;
}

void ExportJob::waitFor(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    ended_.wait_for(lock, time, [this] { return finished_; });
}
