/*
 * Keeps the password box in step with the keyring through requests whose answers arrive later.
 * Setting up and leaving the user box lead to readStored(), which asks for the login's entry; a
 * successful connection leads to connected(), which stores or forgets it. Each answer carries the
 * login it was asked for, since the boxes may have changed meanwhile. askedFor_ and stored_ belong
 * together: stored_ says whether the login in askedFor_ has an entry.
 */
#include "PasswordMemory.h"

#include "DefaultPassword.h"
#include "PasswordKeyring.h"
#include "ProgramSettings.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>

using PasswordKeyring::Answer;
using PasswordKeyring::Status;

PasswordMemory::PasswordMemory(QLineEdit* user, QLineEdit* password, QCheckBox* remember,
                               std::function<QString()> dataSource, QObject* parent)
    : QObject(parent), user_(user), password_(password), remember_(remember),
      dataSource_(std::move(dataSource)) {
    remember_->setAccessibleName(QStringLiteral("Passwort merken"));
    const QString where = QStringLiteral(
        "Nach erfolgreicher Verbindung das Passwort im Schlüsselbund der Sitzung speichern, "
        "nicht in einer Datei; ohne Haken wird ein gemerktes Passwort gelöscht.");
    remember_->setAccessibleDescription(where);
    remember_->setToolTip(where);
    // textEdited comes from the user's input only, not from setText(), so filling the box does not
    // count as typing.
    connect(password_, &QLineEdit::textEdited, this, [this] { typed_ = true; });
    connect(user_, &QLineEdit::editingFinished, this, &PasswordMemory::readStored);
    // Asked once the window is set up: its data source may be set after it was made.
    QTimer::singleShot(0, this, &PasswordMemory::readStored);
}

void PasswordMemory::readStored() {
    const QString user = user_->text();
    const QString dataSource = dataSource_();
    const QString login = user + u'@' + dataSource;
    // editingFinished also comes when nothing was changed, and the same login is not asked for
    // twice in a row. A login holds at least the "@", so the first call never matches the empty
    // askedFor_.
    if (login == askedFor_)
        return;
    askedFor_ = login;
    stored_ = false;
    PasswordKeyring::read(dataSource, user, this, [this, login](const Answer& answer) {
        // An answer for a login the boxes no longer show, or after the user typed, changes
        // nothing in them.
        if (login == askedFor_) {
            // Noted even after the user typed: connected() needs it to know whether there is an
            // entry to forget.
            stored_ = answer.status == Status::Done;
            if (!typed_ && stored_) {
                password_->setText(answer.password);
                remember_->setChecked(true);
            } else if (!typed_ && filled_) {
                // Another login's password must not stay in the box.
                password_->setText(defaultDatabasePassword());
                remember_->setChecked(false);
            }
            // For example, one user's entry fills the box; a second user without an entry brings
            // back the default password and unchecks the box; a third without one changes nothing,
            // as filled_ is false by then.
            filled_ = !typed_ && stored_;
        }
        emit answered();
    });
}

void PasswordMemory::connected() {
    const QString user = user_->text();
    const QString dataSource = dataSource_();
    const QString login = user + u'@' + dataSource;
    if (remember_->isChecked()) {
        PasswordKeyring::store(
            dataSource, user, password_->text(), this, [this, login](const Answer& answer) {
                if (answer.status == Status::Done) {
                    askedFor_ = login;
                    stored_ = true;
                    // Kept by the keyring now: no copy stays in a plain file.
                    if (!removeDefaultPasswordSetting())
                        emit warning(QStringLiteral("Das Passwort ist im Schlüsselbund gemerkt, "
                                                    "aber die Einstellungsdatei %1 konnte nicht "
                                                    "ohne es geschrieben werden.")
                                         .arg(QDir::toNativeSeparators(
                                             QSettings(SettingsOrganization, SettingsApplication)
                                                 .fileName())));
                } else {
                    emit warning(QStringLiteral("Das Passwort wurde nicht gemerkt. %1 Es gilt "
                                                "nur, bis das Programm endet.")
                                     .arg(PasswordKeyring::reason(answer.status)));
                }
                emit answered();
            });
    } else if (stored_ && login == askedFor_) {
        // Reached only when an entry is known for this login; otherwise the keyring is not asked
        // and answered() is not emitted.
        PasswordKeyring::forget(dataSource, user, this, [this, login](const Answer& answer) {
            // An entry that was not there counts as deleted.
            if (answer.status == Status::Done || answer.status == Status::NotFound) {
                // stored_ may describe another login by now, read while this answer was pending.
                if (login == askedFor_)
                    stored_ = false;
            } else {
                emit warning(QStringLiteral("Das gemerkte Passwort konnte nicht aus dem "
                                            "Schlüsselbund gelöscht werden. %1")
                                 .arg(PasswordKeyring::reason(answer.status)));
            }
            emit answered();
        });
    }
}
