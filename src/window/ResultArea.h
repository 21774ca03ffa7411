#pragma once

#include "ExportResult.h"

#include <QGroupBox>

class QLabel;
class QPushButton;
class QTableWidget;

// Below the grid after an export: how it ended, one row per file it replaced (lines, lines with
// problems, what changed against the previous version), and the buttons that open the export
// report and the export folder. Hidden until the first export has ended.
class ResultArea : public QGroupBox {
    Q_OBJECT

public:
    explicit ResultArea(QWidget* parent);

    // Shows the result; the buttons are offered where the report and the folder exist.
    void showResult(const ExportResult& result);
    const ExportResult& result() const { return result_; }

    QLabel* lblErgebnis;
    QTableWidget* tblDateien;
    QPushButton* btnProtokoll;
    QPushButton* btnOrdner;

signals:
    void openReport(const QString& reportPath);
    void openFolder(const QString& folder);

private:
    ExportResult result_;
};
