#pragma once

#include <QString>
#include <optional>

namespace gs {

// Per-user protected storage for values that carry credentials. On Windows
// the values are sealed with DPAPI; elsewhere with libsodium's secretbox
// under a random key kept in a key file readable only by the user (0600).
// Sealed values live in their own file beside the preferences, never in it.
class SecretStore {
public:
    // `folder` holds the key file and the sealed values.
    explicit SecretStore(QString folder);

    std::optional<QString> read(const QString &key);
    void write(const QString &key, const QString &value);
    void remove(const QString &key);

    QString storePath() const;
    QString keyPath() const;

private:
    QByteArray seal(const QByteArray &plain);
    std::optional<QByteArray> open(const QByteArray &sealed);
    bool ensureKey();

    QString m_folder;
    QByteArray m_key;
};

} // namespace gs
