/*
 * Presents one ExportResult at a time. The constructor builds the label, the table and the two
 * buttons and leaves the area hidden; showResult() keeps a copy of the result, refills the widgets
 * from it and shows the area. The buttons open nothing themselves: they emit the paths of the kept
 * copy, and whoever is connected to the signals opens them.
 */
#include "ResultArea.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Rows the table shows before it scrolls: a full export of one school.
constexpr int ShownRows = 7;

// The flags leave out Qt::ItemIsEditable. The item has no owner until setItem() hands it to the
// table.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Grouped the German way and right-aligned so that the digits line up: 12345 becomes "12.345".
QTableWidgetItem* count(int n) {
    return cell(QLocale(QLocale::German, QLocale::Germany).toString(n), Qt::AlignRight);
}

} // namespace

ResultArea::ResultArea(QWidget* parent)
    : QGroupBox(QStringLiteral("Er&gebnis des Exports"), parent), lblErgebnis(new QLabel(this)),
      tblDateien(new QTableWidget(0, 4, this)),
      btnProtokoll(new QPushButton(QStringLiteral("Protoko&ll öffnen"), this)),
      btnOrdner(new QPushButton(QStringLiteral("&Ordner öffnen"), this)) {
    setObjectName(QStringLiteral("areaErgebnis"));
    lblErgebnis->setObjectName(QStringLiteral("lblErgebnis"));
    tblDateien->setObjectName(QStringLiteral("tblDateien"));
    btnProtokoll->setObjectName(QStringLiteral("btnProtokoll"));
    btnOrdner->setObjectName(QStringLiteral("btnOrdner"));

    lblErgebnis->setWordWrap(true);
    lblErgebnis->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    tblDateien->setAccessibleName(QStringLiteral("Geschriebene Dateien"));
    tblDateien->setHorizontalHeaderLabels({QStringLiteral("Datei"), QStringLiteral("Zeilen"),
                                           QStringLiteral("mit Problemen"),
                                           QStringLiteral("Gegenüber der vorigen Fassung")});
    tblDateien->verticalHeader()->hide();
    // The row height follows the font, with 4 pixels to spare.
    tblDateien->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    tblDateien->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tblDateien->horizontalHeader()->setStretchLastSection(true);
    tblDateien->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblDateien->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblDateien->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table; the arrow keys move in it.
    tblDateien->setTabKeyNavigation(false);
    // The table asks for the height of its contents; showResult() caps it.
    tblDateien->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    btnProtokoll->setAutoDefault(true);
    btnOrdner->setAutoDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnProtokoll);
    buttons->addWidget(btnOrdner);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addWidget(lblErgebnis);
    column->addWidget(tblDateien);
    column->addLayout(buttons);
    hide();

    // result_ is read at the click, so one connection serves every later result.
    connect(btnProtokoll, &QPushButton::clicked, this,
            [this] { emit openReport(result_.reportPath); });
    connect(btnOrdner, &QPushButton::clicked, this, [this] { emit openFolder(result_.folder); });
}

void ResultArea::showResult(const ExportResult& result) {
    result_ = result;
    lblErgebnis->setText(result.outcomeText());
    // Fewer files than last time drop the surplus rows; setItem() below replaces and deletes the
    // old cells of the rest.
    tblDateien->setRowCount(int(result.written.size()));
    for (int row = 0; row < tblDateien->rowCount(); ++row) {
        const ExportResult::File& file = result.written[row];
        tblDateien->setItem(row, 0, cell(ExportResult::fileTitle(file.start)));
        tblDateien->setItem(row, 1, count(file.lines));
        tblDateien->setItem(row, 2, count(file.problemLines));
        tblDateien->setItem(row, 3, cell(ExportResult::changesText(file)));
    }
    // An export that replaced no file shows the outcome text and the buttons without an empty
    // table.
    tblDateien->setVisible(!result.written.isEmpty());
    // As many rows as a school's full export before the table scrolls.
    const int rowHeight = tblDateien->verticalHeader()->defaultSectionSize();
    // Header, seven rows, the frame above and below, and a horizontal scroll bar. With a header of
    // 24, rows of 20, a frame of 1 and a bar of 14 pixels this gives 24 + 140 + 2 + 14 = 180.
    tblDateien->setMaximumHeight(tblDateien->horizontalHeader()->sizeHint().height() +
                                 ShownRows * rowHeight + 2 * tblDateien->frameWidth() +
                                 tblDateien->horizontalScrollBar()->sizeHint().height());
    // Checked when the result is shown, not again at the click.
    btnProtokoll->setEnabled(!result.reportPath.isEmpty() && QFileInfo(result.reportPath).isFile());
    btnOrdner->setEnabled(!result.folder.isEmpty() && QFileInfo(result.folder).isDir());
    show();
}
