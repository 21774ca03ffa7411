/*
 * Registers a factory with Qt that gives screen readers the main window as a window and the
 * progress panel as a grouping.
 */
#include "WindowAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface* windowInterface(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("TFRMOrvandisDBImport"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("ProgressPanel"))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace

void installWindowAccessibility() {
    // Initialised once, so repeated calls register the factory once.
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    (void)installed;
}
