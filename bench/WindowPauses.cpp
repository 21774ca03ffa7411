// How long the window leaves its event loop while the database keeps it waiting, measured from a
// timer on the window's thread (scripts/bench-window runs it for each case).
//   orvandis-window-pauses --dsn NAME --case connect|export|browse [--table ENTRY]
//       [--proxy TARGET [--stall all|new]] [--lock SQLITEFILE] [--cancel-after MS]
// With --proxy it starts orvandis-delay-proxy in front of TARGET (a socket or host:port), with
// a DSN of its own ($ODBCINI gets none: the DSN named must point to the proxy's port, which it
// prints as "port N" and waits for on stdin before it goes on), and stalls the network, all of
// it before connecting or only the connections to come after connecting. With --lock, another
// program (the sqlite3 shell) holds a writer's lock on the database from the connection on. It
// prints the longest pause, and for browse the memory the window took for the table.
#include "HauptForm.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

qint64 residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

class Quiet : public Messenger {
public:
    void show(Kind, const QString& text) override { seen << text; }
    QStringList seen;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dsnOption(QStringLiteral("dsn"), QStringLiteral("DSN"),
                                       QStringLiteral("name"));
    const QCommandLineOption caseOption(QStringLiteral("case"), QStringLiteral("case"),
                                        QStringLiteral("case"));
    const QCommandLineOption tableOption(QStringLiteral("table"), QStringLiteral("entry"),
                                         QStringLiteral("entry"), QStringLiteral("schueler"));
    const QCommandLineOption proxyOption(QStringLiteral("proxy"), QStringLiteral("target"),
                                         QStringLiteral("target"));
    const QCommandLineOption stallOption(QStringLiteral("stall"), QStringLiteral("all|new"),
                                         QStringLiteral("what"));
    const QCommandLineOption lockOption(QStringLiteral("lock"), QStringLiteral("sqlite file"),
                                        QStringLiteral("file"));
    const QCommandLineOption cancelOption(QStringLiteral("cancel-after"), QStringLiteral("ms"),
                                          QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOptions(
        {dsnOption, caseOption, tableOption, proxyOption, stallOption, lockOption, cancelOption});
    parser.process(app);
    const QString what = parser.value(caseOption);

    QTemporaryDir dir;
    QProcess proxy;
    QProcess lock;
    const auto command = [&proxy](const QByteArray& line) {
        proxy.write(line + '\n');
        proxy.waitForBytesWritten();
    };
    if (parser.isSet(proxyOption)) {
        const QString portFile = dir.filePath(QStringLiteral("port"));
        proxy.start(QCoreApplication::applicationDirPath() +
                        QStringLiteral("/orvandis-delay-proxy"),
                    {QStringLiteral("--to"), parser.value(proxyOption),
                     QStringLiteral("--delay-us"), QStringLiteral("0"),
                     QStringLiteral("--port-file"), portFile, QStringLiteral("--control")});
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(portFile) && waited.elapsed() < 10000)
            proxy.waitForReadyRead(20);
        QFile port(portFile);
        port.open(QIODevice::ReadOnly);
        std::printf("port %s\n", port.readAll().trimmed().constData());
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
    }

    TFRMOrvandisDBImport window;
    Quiet messages;
    window.setMessenger(messages);
    window.setDataSourceName(parser.value(dsnOption));
    window.tbxPfad->setText(dir.path() + u'/');
    window.show();

    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    bool measuring = false;
    QTimer meter;
    meter.setInterval(5);
    QObject::connect(&meter, &QTimer::timeout, [&] {
        if (measuring)
            longest = qMax(longest, sinceTurn.elapsed());
        sinceTurn.restart();
    });
    const auto measure = [&] {
        longest = 0;
        measuring = true;
        sinceTurn.start();
        meter.start();
    };
    qint64 before = 0;
    QElapsedTimer took;
    const auto report = [&] {
        measuring = false;
        std::printf("%s: längste Pause %lld ms, Dauer %lld ms", qPrintable(what),
                    qMax(longest, sinceTurn.elapsed()), took.elapsed());
        if (before > 0)
            std::printf(", Speicher +%lld MB", (residentKb() - before) / 1024);
        std::printf("\n");
        for (const QString& message : messages.seen)
            std::printf("  Meldung: %s\n", qPrintable(message));
        QApplication::exit(0);
    };

    QObject::connect(&window, &TFRMOrvandisDBImport::connectFinished, &window, [&] {
        if (what == u"connect") {
            report();
            return;
        }
        if (!messages.seen.isEmpty()) {
            report();
            return;
        }
        const int row = int(TFRMOrvandisDBImport::TableNames.indexOf(parser.value(tableOption)));
        if (what == u"browse") {
            before = residentKb();
            took.start();
            measure();
            QObject::connect(&window.TableX, &BrowseTable::opened, &window, [&] {
                // The last rows too, read when the grid shows them.
                QTimer* last = new QTimer(&window);
                last->setInterval(20);
                QObject::connect(last, &QTimer::timeout, &window, [&, last] {
                    QAbstractItemModel* model = window.TableX.model();
                    window.DBG1->scrollToBottom();
                    const QModelIndex end = model->index(model->rowCount() - 1, 0);
                    if (model->rowCount() > 500 && !end.data().toString().isEmpty()) {
                        last->stop();
                        report();
                    }
                });
                last->start();
            });
            window.lbxTbl->setCurrentRow(row);
            return;
        }
        // Once the grid shows the table.
        QObject::connect(&window.TableX, &BrowseTable::opened, &window, [&] {
            if (took.isValid())
                return;
            if (parser.value(stallOption) == u"new")
                command("stall new");
            if (parser.isSet(lockOption)) {
                lock.start(QStringLiteral("sqlite3"), {parser.value(lockOption)});
                lock.write(".timeout 10000\nbegin exclusive;\nselect 'gesperrt';\n");
                QByteArray said;
                while (!said.contains("gesperrt") && lock.waitForReadyRead(10000))
                    said += lock.readAllStandardOutput();
            }
            took.start();
            measure();
            const int cancelAfter = parser.value(cancelOption).toInt();
            if (cancelAfter > 0)
                QTimer::singleShot(cancelAfter, &window,
                                   [&] { window.pnlFortschritt->btnAbbrechen->click(); });
            window.btnExport->click();
        });
        window.lbxTbl->setCurrentRow(row);
    });
    QObject::connect(&window, &TFRMOrvandisDBImport::exportFinished, &window, report);

    if (parser.value(stallOption) == u"all")
        command("stall");
    if (what == u"connect") {
        took.start();
        measure();
    }
    window.btnConnect->click();
    const int code = QApplication::exec();
    proxy.kill();
    proxy.waitForFinished();
    lock.kill();
    lock.waitForFinished();
    std::fflush(stdout);
    // A login or an export left behind keeps what it uses.
    std::quick_exit(code);
}
