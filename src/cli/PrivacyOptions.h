#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <optional>

class Messenger;
class QCommandLineParser;

// The command line's options of who may read what: where the database password comes from
// (never from an argument, which every account sees in the process list) and the mode of the
// files the export writes.
class PrivacyOptions {
public:
    // How long the keyring may take to answer, since a scheduled export must not hang on it.
    static constexpr int KeyringWaitMs = 10000;

    PrivacyOptions();

    QList<QCommandLineOption> options() const { return {passwordFile_, fileMode_}; }

    // --file-mode, else the setting fileMode; false, with the reason shown, when the mode is
    // refused.
    bool applyFileMode(const QCommandLineParser& parser, Messenger& messenger) const;

    // ORVANDIS_DB_PASSWORD, else --password-file, else the keyring's entry of the login, else the
    // setting's default password. Nothing, with the reason shown, when the password file is
    // refused.
    std::optional<QString> password(const QCommandLineParser& parser, const QString& dataSource,
                                    const QString& user, Messenger& messenger) const;

private:
    QCommandLineOption passwordFile_;
    QCommandLineOption fileMode_;
};
