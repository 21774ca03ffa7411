#include "HauptForm.h"

#include <QApplication>

#include <csignal>

int main(int argc, char* argv[]) {
    // A file-size limit must fail the write, not kill the program mid-file.
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(TFRMOrvandisDBImport::Caption);
    TFRMOrvandisDBImport FRMOrvandisDBImport;
    FRMOrvandisDBImport.show();
    return app.exec();
}
