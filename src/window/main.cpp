#include "HauptForm.h"
#include "LeftBehind.h"
#include "QtTranslations.h"
#include "WindowAccessibility.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>

#include <csignal>

namespace {

const QCommandLineOption OutOption(QStringLiteral("out"),
                                   QStringLiteral("Der Exportpfad beginnt mit dem ORDNER."),
                                   QStringLiteral("ORDNER"));

void describeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Öffnet das Fenster von Orvandis Export. Ohne Fenster exportiert orvandis-export-cli."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(OutOption);
}

// --help and --version answer without a display. Started with Qt's own options (-platform,
// -style, ...), the program leaves them to QApplication first and checks the rest afterwards.
void answerWithoutDisplay(int& argc, char* argv[]) {
    const QCoreApplication withoutDisplay(argc, argv);
    QCommandLineParser parser;
    describeOptions(parser);
    if (!parser.parse(QCoreApplication::arguments()))
        return;
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp();
}

} // namespace

int main(int argc, char* argv[]) {
    // A file-size limit must fail the write, not kill the program mid-file.
    std::signal(SIGXFSZ, SIG_IGN);

    QCoreApplication::setApplicationName(QStringLiteral("orvandis-export"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANDIS_VERSION));
    answerWithoutDisplay(argc, argv);

    QApplication app(argc, argv);
    installQtTranslations(app);
    // Before the window's controls exist: a screen reader may ask for them as they are made.
    installWindowAccessibility();
    QCommandLineParser parser;
    describeOptions(parser);
    parser.process(app);
    QApplication::setApplicationDisplayName(TFRMOrvandisDBImport::Caption);
    // Desktops match the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVANDIS_APP_ID));
    TFRMOrvandisDBImport FRMOrvandisDBImport;
    if (parser.isSet(OutOption))
        FRMOrvandisDBImport.tbxPfad->setText(QDir(parser.value(OutOption)).absolutePath() + u'/');
    FRMOrvandisDBImport.show();
    const int code = app.exec();
    // A thread inside a driver that does not come back keeps what it uses: nothing may free it.
    if (LeftBehind::any())
        LeftBehind::exitProcess(code);
    return code;
}
