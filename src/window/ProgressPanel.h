#pragma once

#include "WindowFrontEnd.h"

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

// The panel over the (empty) grid while the window waits for the database: connecting, or an
// export writing its files (the file, the school k of n, the rows done of the rows to do). It
// offers "Abbrechen" throughout. The window updates it from a timer; it never waits itself.
class ProgressPanel : public QFrame {
    Q_OBJECT

public:
    explicit ProgressPanel(QWidget* parent);

    QLabel* lblFortschritt;
    QProgressBar* pgbFortschritt;
    QPushButton* btnAbbrechen;

    // Connecting: the panel says so and offers "Abbrechen".
    void beginConnecting();
    // A new export: "Abbrechen" is offered again, and the panel waits for the first file.
    void beginExport();
    // Shows how far the export got.
    void showProgress(const ExportProgress& progress);
    // "Abbrechen" was asked for: the panel says so and keeps saying it.
    void showCancelling();

signals:
    void cancelClicked();

private:
    void begin(const QString& text);

    bool cancelling_ = false;
};
