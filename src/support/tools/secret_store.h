#pragma once

#include "../app_error.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace gs {

// A key file that cannot serve: the wrong size, not a file, unreadable (it
// is set aside and a new key made; the values sealed under the old key count
// as absent), or one that cannot be written (the key lasts for this run).
class SecretKeyFileError : public AppError {
public:
    using AppError::AppError;
};

// Per-user protected storage for values that carry credentials. On Windows
// the values are sealed with DPAPI; elsewhere with libsodium's secretbox
// under a random key kept in a key file readable only by the user (0600).
// Sealed values live in their own file beside the preferences, never in it.
class SecretStore {
public:
    // Hears what went wrong with the key file; the store goes on either way.
    using ReportLink = std::function<void(const std::exception_ptr &)>;

    // `folder` holds the key file and the sealed values.
    explicit SecretStore(QString folder, ReportLink report = {});

    // A value that does not open (sealed under a key that is gone) counts
    // as absent and is removed.
    std::optional<QString> read(const QString &key);
    void write(const QString &key, const QString &value);
    void remove(const QString &key);

    QString storePath() const;
    QString keyPath() const;

private:
    QByteArray seal(const QByteArray &plain);
    std::optional<QByteArray> open(const QByteArray &sealed);
    void ensureKey();
    void setAsideDamagedKey(const QString &problem);
    void report(const QString &problem);

    QString m_folder;
    ReportLink m_report;
    QByteArray m_key;
};

} // namespace gs
