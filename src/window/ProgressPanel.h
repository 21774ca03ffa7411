#pragma once

#include "WindowFrontEnd.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

// The panel over the (empty) grid while the window waits for the database: connecting, or an
// export writing its files (the file, the school k of n, the rows done of the rows to do). It
// offers "Abbrechen" throughout, by Escape too, and takes the keyboard focus while it is shown.
// For a screen reader the progress bar's name says the file, the school and the rows to do, its
// value the rows done. The window updates it from a timer; it never waits itself.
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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void cancelClicked();

protected:
    // Gives the focus back to the control that had it before the panel was shown.
    void hideEvent(QHideEvent* event) override;

private:
    void begin(const QString& text, const QString& name);
    void say(const QString& text, const QString& name);
    // Room for the longest file and school line.
    int textWidth() const;

    bool cancelling_ = false;
    QPointer<QWidget> focusBefore_;
};
