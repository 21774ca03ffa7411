#include "ExportJob.h"

#include <algorithm>
#include <exception>

void ExportJob::Messages::show(Kind kind, const QString& text) {
    {
        const std::lock_guard lock(job_.mutex_);
        if (job_.givenUp_)
            return;
        ++job_.waitingForUser_;
    }
    messenger_.show(kind, text);
    const std::lock_guard lock(job_.mutex_);
    --job_.waitingForUser_;
    // The grace of a stop begins again once the user has answered.
    job_.graceFrom_ = std::chrono::steady_clock::now();
}

template <typename Call> void ExportJob::FrontEnd::pass(Call&& call) {
    // Held while the front end is told, so that it is not let go meanwhile.
    const std::lock_guard lock(job_.mutex_);
    if (frontEnd_ && !job_.givenUp_)
        call(*frontEnd_);
}

void ExportJob::FrontEnd::LockFrm(bool enabled) {
    pass([&](ExportFrontEnd& f) { f.LockFrm(enabled); });
}

void ExportJob::FrontEnd::showRowQuery(bool rowQuery) {
    pass([&](ExportFrontEnd& f) { f.showRowQuery(rowQuery); });
}

void ExportJob::FrontEnd::fileStarted(const ExportFileStart& file) {
    pass([&](ExportFrontEnd& f) { f.fileStarted(file); });
}

void ExportJob::FrontEnd::rowsDone(int rows) {
    pass([&](ExportFrontEnd& f) { f.rowsDone(rows); });
}

void ExportJob::FrontEnd::lineProblem(const LineProblem& problem) {
    pass([&](ExportFrontEnd& f) { f.lineProblem(problem); });
}

void ExportJob::FrontEnd::problemsRepeated(int rows, int earlierSchool) {
    pass([&](ExportFrontEnd& f) { f.problemsRepeated(rows, earlierSchool); });
}

void ExportJob::FrontEnd::fileCompared(const FileChanges& changes) {
    pass([&](ExportFrontEnd& f) { f.fileCompared(changes); });
}

void ExportJob::FrontEnd::fileFinished(int lines) {
    pass([&](ExportFrontEnd& f) { f.fileFinished(lines); });
}

void ExportJob::FrontEnd::fileDiscarded(int lines) {
    pass([&](ExportFrontEnd& f) { f.fileDiscarded(lines); });
}

void ExportJob::FrontEnd::fileNotCreated(const QString& fileName) {
    pass([&](ExportFrontEnd& f) { f.fileNotCreated(fileName); });
}

ExportJob::ExportJob(DataSets dataSets, Messenger& messenger, ExportFrontEnd* frontEnd)
    : dataSets_(std::move(dataSets)), messages_(*this, messenger), frontEnd_(*this, frontEnd),
      commands_(std::make_unique<ExportCommands>(*dataSets_.work, *dataSets_.rows, messages_,
                                                 &frontEnd_)) {
    lookupsAhead_.setWatchdog(&watchdog_);
    commands_->askLookupsAheadOn(lookupsAhead_);
    commands_->stopWhen(stopRequested_);
}

ExportJob::~ExportJob() {
    if (thread_.joinable())
        thread_.join();
}

void ExportJob::start(std::function<bool(ExportCommands&)> body) {
    watchdog_.setTimeLimit(commands_->statementTimeout());
    for (db::QueryDataSet* data : {dataSets_.work.get(), dataSets_.rows.get()}) {
        // A stop of an earlier export is over.
        data->canceller().resume();
        watchdog_.watch(data->canceller());
    }
    thread_ = std::thread([this, body = std::move(body)] { run(body); });
}

void ExportJob::run(const std::function<bool(ExportCommands&)>& body) {
    try {
        // Read by the front end once the thread has been joined.
        succeeded_ = body(*commands_);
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
        // A time limit stops the export as a stop does.
        std::chrono::steady_clock::time_point from = graceFrom_;
        if (!stopRequested_) {
            const auto timedOut = watchdog_.timedOutAt();
            if (!timedOut)
                return State::Running;
            from = std::max(*timedOut, graceFrom_);
        }
        if (waitingForUser_ > 0 || std::chrono::steady_clock::now() - from < StopGrace)
            return State::Running;
        givenUp_ = true;
    }
    commands_->abandon(messages_.target());
    return State::GivenUp;
}

void ExportJob::waitFor(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    ended_.wait_for(lock, time, [this] { return finished_; });
}
