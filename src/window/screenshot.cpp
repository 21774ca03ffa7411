// Renders the window after "Verbindung mit DB herstellen" into a PNG, for the documentation.
//   orvandis-export-screenshot OUT.png [ENTRY]
// ENTRY selects a table of the list afterwards, as a click would. Run it with
// QT_QPA_PLATFORM=offscreen (or on a display) and ODBCINI naming the data source.
#include "HauptForm.h"
#include "LeftBehind.h"

#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include <cstdio>

namespace {

// Prints instead of blocking in a box; any message means the picture would not be the one
// wanted.
class PrintingMessenger : public Messenger {
public:
    void show(Kind, const QString& text) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        failed = true;
    }
    bool failed = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(TFRMOrvandisDBImport::Caption);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "Aufruf: orvandis-export-screenshot AUSGABE.png [TABELLE]\n");
        return 2;
    }
    int row = -1;
    if (args.size() == 3) {
        row = int(TFRMOrvandisDBImport::TableNames.indexOf(args[2]));
        if (row < 0) {
            std::fprintf(stderr, "Unbekannte Tabelle \"%s\".\n", qPrintable(args[2]));
            return 2;
        }
    }
    TFRMOrvandisDBImport window;
    PrintingMessenger messenger;
    window.setMessenger(messenger);
    window.show();
    int result = 0;
    // Taken once the grid shows the table: after the connection, or after the chosen entry.
    const auto take = [&] {
        if (messenger.failed) {
            result = 1;
        } else if (!window.grab().save(args[1])) {
            std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", qPrintable(args[1]));
            result = 1;
        }
        QApplication::exit(result);
    };
    QObject::connect(&window, &TFRMOrvandisDBImport::connectFinished, &window, [&] {
        if (messenger.failed || !window.TableX.isOpen()) {
            QApplication::exit(1);
            return;
        }
        if (row < 0 || row == window.lbxTbl->currentRow()) {
            take();
            return;
        }
        QObject::connect(&window.TableX, &BrowseTable::opened, &window, take);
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
