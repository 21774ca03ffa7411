#pragma once

#include "ExportObserver.h"

#include <QElapsedTimer>
#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

// The panel over the (empty) grid while an export writes its files: the file, the school (k of n)
// and the rows done of the rows to do, and "Abbrechen". It paints every so often while the export
// runs inside the window's click handler, and lets the window take the "Abbrechen" click then.
class ProgressPanel : public QFrame {
    Q_OBJECT

public:
    explicit ProgressPanel(QWidget* parent);

    QLabel* lblFortschritt;
    QProgressBar* pgbFortschritt;
    QPushButton* btnAbbrechen;

    // A new export: "Abbrechen" is offered again.
    void beginExport();
    // A file was created and its rows counted: the panel shows it.
    void fileStarted(const ExportFileStart& file);
    void rowsDone(int rows);
    // A statement outside a file keeps the export waiting: the panel shows so and offers
    // "Abbrechen".
    void waiting();
    // "Abbrechen" was asked for: the panel says so and keeps saying it.
    void showCancelling();

signals:
    void cancelClicked();

private:
    void showProgress();

    bool cancelling_ = false;
    ExportFileStart file_;
    int rowsDone_ = 0;
    QElapsedTimer sincePainted_;
};
