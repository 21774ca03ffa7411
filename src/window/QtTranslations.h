#pragma once

class QCoreApplication;

// Qt's own texts in German (file dialog, message box buttons, a line edit's context menu), from
// Qt's translation "qtbase_de" (Debian: qt6-translations-l10n). False when it is not installed:
// those texts then stay English.
bool installQtTranslations(QCoreApplication& app);
