/*
 * Composes the message of each JSON read error, while the base class keeps the path separately for
 * callers.
 */
#include "json_errors.h"

namespace gs {

JsonReadError::JsonReadError(QString path, QString message) : AppError(std::move(message)), m_path(std::move(path)) {}

// The multi-argument arg fills all markers in one pass, so a path containing %2 stays intact.
JsonTypeError::JsonTypeError(const QString &path, const QString &expected, const QString &found)
    : JsonReadError(path, QStringLiteral("JsonTypeError path[%1] expected[%2] found[%3]").arg(path, expected, found))
{
}

JsonFormatError::JsonFormatError(const QString &path, const QString &message)
    : JsonReadError(path, QStringLiteral("JsonFormatError path[%1] message[%2]").arg(path, message))
{
}

} // namespace gs
