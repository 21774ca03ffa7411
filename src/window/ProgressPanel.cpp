/*
 * Turns the calls of a running export into a label, a bar and a button, repainted from inside
 * those calls. Row counts are stored at once but painted at intervals, and each paint also handles
 * pending events, so a click can arrive in the middle of a call. The button only emits a signal;
 * the cancelling state begins with showCancelling() and lasts until beginExport().
 */
#include "ProgressPanel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Painting more often shows nothing more and costs the export time.
constexpr qint64 RepaintMs = 100;

} // namespace

ProgressPanel::ProgressPanel(QWidget* parent)
    : QFrame(parent), lblFortschritt(new QLabel(this)), pgbFortschritt(new QProgressBar(this)),
      btnAbbrechen(new QPushButton(QStringLiteral("Abbrechen"), this)) {
    setObjectName(QStringLiteral("pnlFortschritt"));
    lblFortschritt->setObjectName(QStringLiteral("lblFortschritt"));
    pgbFortschritt->setObjectName(QStringLiteral("pgbFortschritt"));
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));

    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(lblFortschritt);
    column->addWidget(pgbFortschritt);
    column->addWidget(btnAbbrechen, 0, Qt::AlignRight);
    pgbFortschritt->setTextVisible(false);
    pgbFortschritt->setValue(0);
    // An explicit hide keeps the panel hidden when its parent is shown.
    hide();

    connect(btnAbbrechen, &QPushButton::clicked, this, &ProgressPanel::cancelClicked);
}

void ProgressPanel::beginExport() {
    cancelling_ = false;
    // Nothing of the export before shows while this one waits for its first file.
    pgbFortschritt->setRange(0, 100);
    pgbFortschritt->setValue(0);
}

void ProgressPanel::fileStarted(const ExportFileStart& file) {
    file_ = file;
    rowsDone_ = 0;
    if (!cancelling_)
        btnAbbrechen->setEnabled(true);
    show();
    raise();
    showProgress();
}

void ProgressPanel::rowsDone(int rows) {
    rowsDone_ = rows;
    // The timer is invalid until the first paint, which therefore is never skipped. A skipped
    // count stays in rowsDone_ for the next paint.
    if (sincePainted_.isValid() && sincePainted_.elapsed() < RepaintMs)
        return;
    showProgress();
}

void ProgressPanel::waiting() {
    // A panel already visible keeps its text, so a wait within a file does not replace that file's
    // progress.
    if (!isVisible()) {
        if (!cancelling_) {
            btnAbbrechen->setEnabled(true);
            lblFortschritt->setText(QStringLiteral("Warten auf die Datenbank …"));
        }
        show();
        raise();
    }
    if (sincePainted_.isValid() && sincePainted_.elapsed() < RepaintMs)
        return;
    QCoreApplication::processEvents();
    sincePainted_.start();
}

void ProgressPanel::showCancelling() {
    cancelling_ = true;
    btnAbbrechen->setEnabled(false);
    lblFortschritt->setText(QStringLiteral("Der Export wird abgebrochen …"));
}

void ProgressPanel::showProgress() {
    if (!cancelling_) {
        const QLocale german(QLocale::German, QLocale::Germany);
        QString rows = german.toString(rowsDone_);
        if (file_.rowsToDo >= 0)
            rows += QStringLiteral(" von ") + german.toString(file_.rowsToDo);
        // With 1500 of 3000 rows the last line reads "1.500 von 3.000 Zeilen".
        lblFortschritt->setText(QStringLiteral("%1 – Schule %2 von %3\n%4 Zeilen")
                                    .arg(QFileInfo(file_.fileName).fileName())
                                    .arg(file_.school)
                                    .arg(file_.schools)
                                    .arg(rows));
    }
    // A negative rowsToDo means no count; the range 0 to 0 then makes the bar a busy indicator.
    // The minimum of 1 keeps an empty table from looking like that.
    if (file_.rowsToDo >= 0) {
        // The rows may have grown since they were counted.
        pgbFortschritt->setRange(0, qMax(qMax(file_.rowsToDo, rowsDone_), 1));
        pgbFortschritt->setValue(rowsDone_);
    } else {
        pgbFortschritt->setRange(0, 0);
    }
    // The export runs inside a click handler: let the window paint and take the "Abbrechen"
    // click (every other control is locked).
    QCoreApplication::processEvents();
    // Restarted after the events, so the time they took does not shorten the interval.
    sincePainted_.start();
}
