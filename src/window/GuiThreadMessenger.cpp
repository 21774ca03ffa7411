#include "GuiThreadMessenger.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

void GuiThreadMessenger::show(Kind kind, const QString& text) {
    if (QThread::currentThread() == window_.thread()) {
        target_().show(kind, text);
        return;
    }
    QMetaObject::invokeMethod(
        &window_, [this, kind, &text] { target_().show(kind, text); },
        Qt::BlockingQueuedConnection);
}
