#pragma once

#include "ExportCommands.h"
#include "LookupConnections.h"
#include "Messenger.h"
#include "QueryDataSet.h"
#include "StatementWatchdog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One export on a thread of its own. The export thread runs the commands on the work and row
// data sets it was lent and on its lookahead connections; statements run inline on the thread
// that asks, and the job's watchdog stops them (a stop, a time limit). The front end's thread
// never waits for the database: it asks check() every so often, and requestStop() only asks.
//
// Giving up happens here alone: once a stop was asked for, or a time limit stopped the export,
// the export thread has StopGrace to end (time spent on a message the user has to answer does
// not count). If it does not (a driver
// that does not come back from its cancel), the job is given up: its command ends as cancelled
// or out of time (ExportCommands::abandon()), and the job with its thread, data sets and
// connections is kept until the process ends (LeftBehind), which the front end then ends without
// destructors.
class ExportJob {
public:
    static constexpr std::chrono::milliseconds StopGrace{800};

    // What the front end lends the job, and gets back once it finished.
    struct DataSets {
        std::unique_ptr<db::QueryDataSet> work;
        std::unique_ptr<db::QueryDataSet> rows;
    };

    // messenger and frontEnd are called on the export thread until the job has finished or was
    // given up; after that the front end may let them go.
    ExportJob(DataSets dataSets, Messenger& messenger, ExportFrontEnd* frontEnd);
    // Only once check() said Finished, or before start(): a given-up job is never destroyed.
    ~ExportJob();
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

    // Set up before start().
    ExportCommands& commands() { return *commands_; }
    LookupConnections& lookupsAhead() { return lookupsAhead_; }
    db::QueryDataSet& work() { return *dataSets_.work; }
    db::QueryDataSet& rows() { return *dataSets_.rows; }

    // Runs body on the export thread, with the commands set up to stop when asked; what it
    // gives is succeeded() once the job has finished.
    void start(std::function<bool(ExportCommands&)> body);
    bool succeeded() const { return succeeded_; }

    // Any thread, never blocks: the commands stop after the current line, and every statement
    // of the export is cancelled.
    void requestStop() noexcept;
    bool stopRequested() const { return stopRequested_; }

    enum class State { Running, Finished, GivenUp };
    // The front end's thread, never blocking: Finished once the export thread has ended (it is
    // joined then); GivenUp once a stop had its grace and the thread still runs, the first time
    // with the command abandoned (see above). The job must then be kept by LeftBehind.
    State check();
    // Blocks at most time for the export thread to end.
    void waitFor(std::chrono::milliseconds time);

    // After Finished: the data sets, as the front end lent them.
    DataSets takeDataSets() { return std::move(dataSets_); }

private:
    // Tells the job while a message waits for the user; shows nothing once the job was given up.
    class Messages : public Messenger {
    public:
        Messages(ExportJob& job, Messenger& messenger) : job_(job), messenger_(messenger) {}
        void show(Kind kind, const QString& text) override;
        Messenger& target() { return messenger_; }

    private:
        ExportJob& job_;
        Messenger& messenger_;
    };
    // Passes what the export tells on to the front end until the job is given up; the front end
    // may go then.
    class FrontEnd : public ExportFrontEnd {
    public:
        FrontEnd(ExportJob& job, ExportFrontEnd* frontEnd) : job_(job), frontEnd_(frontEnd) {}
        void LockFrm(bool enabled) override;
        void showRowQuery(bool rowQuery) override;
        void fileStarted(const ExportFileStart& file) override;
        void rowsDone(int rows) override;
        void lineProblem(const LineProblem& problem) override;
        void problemsRepeated(int rows, int earlierSchool) override;
        void fileCompared(const FileChanges& changes) override;
        void fileFinished(int lines) override;
        void fileDiscarded(int lines) override;
        void fileNotCreated(const QString& fileName) override;

    private:
        template <typename Call> void pass(Call&& call);
        ExportJob& job_;
        ExportFrontEnd* frontEnd_;
    };

    void run(const std::function<bool(ExportCommands&)>& body);

    DataSets dataSets_;
    db::StatementWatchdog watchdog_;
    LookupConnections lookupsAhead_;
    Messages messages_;
    FrontEnd frontEnd_;
    std::unique_ptr<ExportCommands> commands_;
    bool succeeded_ = false;
    std::atomic<bool> stopRequested_{false};

    std::mutex mutex_;
    std::condition_variable ended_;
    std::chrono::steady_clock::time_point graceFrom_;
    int waitingForUser_ = 0;
    bool finished_ = false;
    bool givenUp_ = false;
    // Last, so that it starts after everything it uses.
    std::thread thread_;
};
