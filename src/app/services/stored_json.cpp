/*
 * Keeps records in the preferences store as compact JSON text. Loading parses the stored text and
 * passes it to the caller's decoder; text that fails at either step is logged and removed, so the
 * next load finds no value.
 */
#include "stored_json.h"

#include "json_reader.h"
#include "logger/logger.h"
#include "tools/tools_storage.h"

namespace gs {

bool StoredJson::load(const QString &key, const std::function<void(const nlohmann::ordered_json &)> &decode) const
{
    if (!m_storage)
        return false;
    ToolsStorage &storage = *m_storage;
    const std::optional<QString> stored = storage.getStringNullable(key);
    if (!stored)
        return false;
    QString reason;
    const QByteArray utf8 = stored->toUtf8();
    // The last argument turns parse exceptions off, so bad text comes back as a discarded value
    // for the check below.
    const auto json = nlohmann::ordered_json::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
    if (json.is_discarded()) {
        // The parser's own message quotes the text it stopped at.
        reason = QStringLiteral("not JSON");
    } else {
        try {
            decode(json);
            return true;
        } catch (const JsonDecodeError &e) {
            // Path and reason only: the decoder's texts carry no values.
            reason = e.toString();
        } catch (const std::exception &) {
            // nlohmann's own type errors, for example, end here; a fixed phrase is logged in place
            // of their message.
            reason = QStringLiteral("unexpected shape");
        }
    }
    logE(QStringLiteral("Stored value of ") + key + QStringLiteral(" cannot be decoded and is removed"), reason);
    storage.remove(key);
    return false;
}

void StoredJson::save(const QString &key, const nlohmann::ordered_json *json) const
{
    if (!m_storage)
        return;
    ToolsStorage &storage = *m_storage;
    // A pointer to a JSON null stores the text "null"; only a null pointer removes the key.
    if (json)
        storage.putString(key, QString::fromStdString(json->dump()));
    else
        storage.remove(key);
}

} // namespace gs
