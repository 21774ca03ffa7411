/*
 * Shows a message in a modal box with a single OK button and returns once the user dismisses it; a
 * kind other than warning or error gets the information icon.
 */
#include "BoxMessenger.h"

#include <QGuiApplication>
#include <QMessageBox>

void BoxMessenger::show(Kind kind, const QString& text) {
    showWithReason(kind, text, {});
}

void BoxMessenger::showWithReason(Kind kind, const QString& text, const QString& reason) {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == Kind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == Kind::Error)
        icon = QMessageBox::Critical;
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent_);
    box.setInformativeText(reason);
    box.exec();
}
