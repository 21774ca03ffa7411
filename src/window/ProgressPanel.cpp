#include "ProgressPanel.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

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
    hide();

    connect(btnAbbrechen, &QPushButton::clicked, this, &ProgressPanel::cancelClicked);
}

void ProgressPanel::begin(const QString& text) {
    cancelling_ = false;
    btnAbbrechen->setEnabled(true);
    lblFortschritt->setText(text);
    // Nothing of the time before shows while this one waits.
    pgbFortschritt->setRange(0, 0);
    show();
    raise();
}

void ProgressPanel::beginConnecting() {
    begin(QStringLiteral("Verbinden …"));
}

void ProgressPanel::beginExport() {
    begin(QStringLiteral("Warten auf die Datenbank …"));
}

void ProgressPanel::showCancelling() {
    cancelling_ = true;
    btnAbbrechen->setEnabled(false);
    lblFortschritt->setText(QStringLiteral("Der Export wird abgebrochen …"));
}

void ProgressPanel::showProgress(const ExportProgress& progress) {
    if (!progress.started)
        return;
    const ExportFileStart& file = progress.file;
    if (!cancelling_) {
        const QLocale german(QLocale::German, QLocale::Germany);
        QString rows = german.toString(progress.rowsDone);
        if (file.rowsToDo >= 0)
            rows += QStringLiteral(" von ") + german.toString(file.rowsToDo);
        lblFortschritt->setText(QStringLiteral("%1 – Schule %2 von %3\n%4 Zeilen")
                                    .arg(QFileInfo(file.fileName).fileName())
                                    .arg(file.school)
                                    .arg(file.schools)
                                    .arg(rows));
    }
    if (file.rowsToDo >= 0) {
        // The rows may have grown since they were counted.
        pgbFortschritt->setRange(0, qMax(qMax(file.rowsToDo, progress.rowsDone), 1));
        pgbFortschritt->setValue(progress.rowsDone);
    } else {
        pgbFortschritt->setRange(0, 0);
    }
}
