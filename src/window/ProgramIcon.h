#pragma once

#include <QIcon>

// The program icon in every size it was rendered in, from the window library's resources; the
// package installs the same pictures for the desktop's menu.
QIcon programIcon();
