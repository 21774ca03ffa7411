/*
 * Shows a wait from start to end: begin() resets the panel, takes the focus and lets the bar run
 * without a value; showProgress() then fills in file and rows; hiding gives the focus back.
 * showCancelling() may come in between and freezes the text until the next begin(), while the bar
 * goes on moving. The button and Escape only emit cancelClicked(); the panel neither stops the
 * work nor hides itself afterwards.
 */
#include "ProgressPanel.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// As wide as the window's design gave the panel at its font, wider with a larger one.
constexpr int DesignWidth = 400;
constexpr int DesignHeight = 100;
const QString LongestLine = QStringLiteral("Umgebungsschulen.txt – Schule 10 von 10");

} // namespace

ProgressPanel::ProgressPanel(QWidget* parent)
    : QFrame(parent), lblFortschritt(new QLabel(this)), pgbFortschritt(new QProgressBar(this)),
      btnAbbrechen(new QPushButton(QStringLiteral("Abbre&chen"), this)) {
    setObjectName(QStringLiteral("pnlFortschritt"));
    lblFortschritt->setObjectName(QStringLiteral("lblFortschritt"));
    pgbFortschritt->setObjectName(QStringLiteral("pgbFortschritt"));
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    setAccessibleName(QStringLiteral("Fortschritt"));
    btnAbbrechen->setAccessibleDescription(QStringLiteral("Auch mit der Escape-Taste"));

    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(lblFortschritt);
    column->addWidget(pgbFortschritt);
    column->addWidget(btnAbbrechen, 0, Qt::AlignRight);
    pgbFortschritt->setTextVisible(false);
    pgbFortschritt->setValue(0);
    // Lets Return press the button, not just the space bar.
    btnAbbrechen->setAutoDefault(true);
    hide();

    connect(btnAbbrechen, &QPushButton::clicked, this, &ProgressPanel::cancelClicked);
    // Only while the panel shows, and only while "Abbrechen" is offered.
    auto* escape = new QShortcut(QKeySequence::Cancel, this);
    // Escape works wherever in the window the focus is, not just inside the panel.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (btnAbbrechen->isEnabled())
            btnAbbrechen->click();
    });
}

int ProgressPanel::textWidth() const {
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    return fontMetrics().horizontalAdvance(LongestLine) + margins.left() + margins.right();
}

// At least 400 wide: a text width of 300 gives 400, one of 450 gives 450, unless the layout itself
// asks for more.
QSize ProgressPanel::sizeHint() const {
    return QFrame::sizeHint().expandedTo(QSize(qMax(DesignWidth, textWidth()), DesignHeight));
}

QSize ProgressPanel::minimumSizeHint() const {
    return QFrame::minimumSizeHint().expandedTo(QSize(textWidth(), 0));
}

void ProgressPanel::say(const QString& text, const QString& name) {
    // Unchanged texts are not set again: each change is an event for a screen reader.
    if (lblFortschritt->text() != text)
        lblFortschritt->setText(text);
    if (pgbFortschritt->accessibleName() != name)
        pgbFortschritt->setAccessibleName(name);
}

void ProgressPanel::begin(const QString& text, const QString& name) {
    cancelling_ = false;
    btnAbbrechen->setEnabled(true);
    say(text, name);
    // Nothing of the time before shows while this one waits.
    pgbFortschritt->setRange(0, 0);
    QWidget* const focus = QApplication::focusWidget();
    // When the panel is started again while it holds the focus, the control remembered first stays
    // remembered instead of the panel's own button.
    if (!isAncestorOf(focus))
        focusBefore_ = focus;
    show();
    raise();
    btnAbbrechen->setFocus(Qt::OtherFocusReason);
}

void ProgressPanel::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // A control still disabled at this point does not get the focus, so the controls must be
    // unlocked before the panel is hidden. A control deleted meanwhile has already cleared the
    // QPointer.
    if (focusBefore_ && focusBefore_->isEnabled() && focusBefore_->isVisible())
        focusBefore_->setFocus(Qt::OtherFocusReason);
    focusBefore_ = nullptr;
}

void ProgressPanel::beginConnecting() {
    begin(QStringLiteral("Verbinden …"), QStringLiteral("Verbinden"));
}

void ProgressPanel::beginExport() {
    begin(QStringLiteral("Warten auf die Datenbank …"), QStringLiteral("Warten auf die Datenbank"));
}

void ProgressPanel::showCancelling() {
    cancelling_ = true;
    // Escape checks the button too, so it emits no second request.
    btnAbbrechen->setEnabled(false);
    say(QStringLiteral("Der Export wird abgebrochen …"),
        QStringLiteral("Der Export wird abgebrochen"));
}

void ProgressPanel::showProgress(const ExportProgress& progress) {
    // Before the first file the waiting text of beginExport() stays.
    if (!progress.started)
        return;
    const ExportFileStart& file = progress.file;
    if (!cancelling_) {
        const QLocale german(QLocale::German, QLocale::Germany);
        const QString head = QStringLiteral("%1 – Schule %2 von %3")
                                 .arg(QFileInfo(file.fileName).fileName())
                                 .arg(file.school)
                                 .arg(file.schools);
        QString rows = german.toString(progress.rowsDone);
        QString name = head;
        // A negative rowsToDo gives no total: the text then shows just the rows done, and the bar
        // runs without a value.
        if (file.rowsToDo >= 0) {
            rows += QStringLiteral(" von ") + german.toString(file.rowsToDo);
            name += QStringLiteral(", %1 Zeilen").arg(german.toString(file.rowsToDo));
        }
        // The rows done are the bar's value: its name changes with the file only.
        say(QStringLiteral("%1\n%2 Zeilen").arg(head, rows), name);
    }
    // With 100 rows counted and 120 done the range becomes 0 to 120 and the bar is full. With no
    // rows at all the maximum is still 1, because a range of 0 to 0 is Qt's busy display.
    if (file.rowsToDo >= 0) {
        // The rows may have grown since they were counted.
        pgbFortschritt->setRange(0, qMax(qMax(file.rowsToDo, progress.rowsDone), 1));
        // Set after the range: QProgressBar ignores a value outside it.
        pgbFortschritt->setValue(progress.rowsDone);
    } else {
        pgbFortschritt->setRange(0, 0);
    }
}
