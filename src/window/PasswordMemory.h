#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QCheckBox;
class QLineEdit;

// "Passwort merken": the window's password in the desktop's keyring instead of a plain file.
// The password box starts with the setting's default password; the keyring's entry of the login
// in the boxes takes its place when the keyring answers (and the check box is then checked),
// unless the user has typed a password meanwhile. After a connection succeeded, a checked box
// stores the password and removes the password from the settings file; an unchecked one
// forgets a stored password. Every keyring call runs asynchronously, so the window never waits
// for the keyring (which may be asking its user to unlock it).
class PasswordMemory : public QObject {
    Q_OBJECT

public:
    PasswordMemory(QLineEdit* user, QLineEdit* password, QCheckBox* remember,
                   std::function<QString()> dataSource, QObject* parent);

    // The login in the boxes has just connected.
    void connected();

signals:
    // What the user should know: the keyring did not keep the password.
    void warning(const QString& text);
    // The keyring answered a read, a store or a forget.
    void answered();

private:
    void readStored();

    QLineEdit* user_;
    QLineEdit* password_;
    QCheckBox* remember_;
    std::function<QString()> dataSource_;
    // The login whose entry the keyring was last asked for, and whether it has one.
    QString askedFor_;
    bool stored_ = false;
    // The password box shows the keyring's password, not one the user typed.
    bool filled_ = false;
    bool typed_ = false;
};
