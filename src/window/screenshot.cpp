// Renders the window after "Verbindung mit DB herstellen" into a PNG, for the documentation.
//   orvandis-export-screenshot OUT.png [ENTRY] [--export FOLDER]
// ENTRY selects a table of the list afterwards, as a click would; --export runs the full export
// into FOLDER (made where missing) and takes the window with its result area. Run it with
// QT_QPA_PLATFORM=offscreen (or on a display; QT_SCALE_FACTOR=2 for a picture at twice the
// scale) and ODBCINI naming the data source.
#include "HauptForm.h"
#include "LeftBehind.h"
#include "QtTranslations.h"
#include "WindowAccessibility.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include <cstdio>

namespace {

// Prints instead of blocking in a box. Before the export any message means the picture would
// not be the one wanted; the export's own messages are part of it.
class PrintingMessenger : public Messenger {
public:
    void show(Kind, const QString& text) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        if (!exporting)
            failed = true;
    }
    bool exporting = false;
    bool failed = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installQtTranslations(app);
    installWindowAccessibility();
    QApplication::setApplicationDisplayName(TFRMOrvandisDBImport::Caption);
    QCommandLineParser parser;
    const QCommandLineOption exportOption(QStringLiteral("export"),
                                          QStringLiteral("Vollständiger Export in den ORDNER."),
                                          QStringLiteral("ORDNER"));
    parser.addOption(exportOption);
    parser.addPositionalArgument(QStringLiteral("AUSGABE.png"), QStringLiteral("Das Bild."));
    parser.addPositionalArgument(QStringLiteral("TABELLE"), QStringLiteral("Eine Tabelle."));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty() || args.size() > 2) {
        std::fprintf(stderr, "Aufruf: orvandis-export-screenshot AUSGABE.png [TABELLE] "
                             "[--export ORDNER]\n");
        return 2;
    }
    const QString out = args[0];
    int row = -1;
    if (args.size() == 2) {
        row = int(TFRMOrvandisDBImport::TableNames.indexOf(args[1]));
        if (row < 0) {
            std::fprintf(stderr, "Unbekannte Tabelle \"%s\".\n", qPrintable(args[1]));
            return 2;
        }
    }
    TFRMOrvandisDBImport window;
    PrintingMessenger messenger;
    window.setMessenger(messenger);
    window.show();
    int result = 0;
    const auto take = [&] {
        if (messenger.failed) {
            result = 1;
        } else if (!window.grab().save(out)) {
            std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", qPrintable(out));
            result = 1;
        }
        QApplication::exit(result);
    };
    // Once the grid shows the table: after the connection, or after the chosen entry; with
    // --export once the export has ended.
    const auto shown = [&] {
        if (!parser.isSet(exportOption)) {
            take();
            return;
        }
        QObject::connect(&window, &TFRMOrvandisDBImport::exportFinished, &window, [&] {
            if (window.areaErgebnis->result().outcome != ExportResult::Outcome::Completed)
                messenger.failed = true;
            take();
        });
        messenger.exporting = true;
        const QString folder = QDir(parser.value(exportOption)).absolutePath();
        QDir().mkpath(folder);
        window.tbxPfad->setText(folder + u'/');
        window.btnKomplExport->click();
    };
    QObject::connect(&window, &TFRMOrvandisDBImport::connectFinished, &window, [&] {
        if (messenger.failed || !window.TableX.isOpen()) {
            QApplication::exit(1);
            return;
        }
        if (row < 0 || row == window.lbxTbl->currentRow()) {
            shown();
            return;
        }
        QObject::connect(&window.TableX, &BrowseTable::opened, &window, shown);
        QObject::connect(&window.TableX, &BrowseTable::failed, &window,
                         [] { QApplication::exit(1); });
        window.lbxTbl->setCurrentRow(row);
    });
    window.btnConnect->click();
    result = QApplication::exec();
    if (LeftBehind::any())
        LeftBehind::exitProcess(result);
    return result;
}
