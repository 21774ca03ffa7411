// Renders the window after "Verbindung mit DB herstellen" into a PNG, for the documentation.
//   orvandis-export-screenshot OUT.png [ENTRY]
// ENTRY selects a table of the list afterwards, as a click would. Run it with
// QT_QPA_PLATFORM=offscreen (or on a display) and ODBCINI naming the data source.
#include "HauptForm.h"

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
    TFRMOrvandisDBImport window;
    PrintingMessenger messenger;
    window.setMessenger(messenger);
    window.show();
    window.btnConnect->click();
    if (args.size() == 3) {
        const int row = int(TFRMOrvandisDBImport::TableNames.indexOf(args[2]));
        if (row < 0) {
            std::fprintf(stderr, "Unbekannte Tabelle \"%s\".\n", qPrintable(args[2]));
            return 2;
        }
        window.lbxTbl->setCurrentRow(row);
    }
    QApplication::processEvents();
    if (messenger.failed)
        return 1;
    if (!window.grab().save(args[1])) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
