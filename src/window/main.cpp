#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMessageBox::information(nullptr, QStringLiteral("Orvandis Export Vers 1.0.0"),
                             QStringLiteral("Das Fenster folgt."));
    return 0;
}
