#pragma once

// Helpers for tests of JSON-backed models.

#include "json_reader.h"
#include "json_serializable/json_writers.h"

#include <QFile>
#include <QString>
#include <QTest>
#include <functional>

namespace gs::test {

inline Json json(const QString &text)
{
    return Json::parse(text.toStdString());
}

inline Json jsonFile(const QString &name)
{
    QFile file(QStringLiteral(GS_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(name));
    return Json::parse(file.readAll().toStdString());
}

inline QString text(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// "type PATH" or "format PATH" for the error a read throws, "none" without one.
inline QString readFailure(const std::function<void()> &read)
{
    try {
        read();
    } catch (const JsonFormatError &e) {
        return QStringLiteral("format ") + e.path();
    } catch (const JsonDecodeError &e) {
        return QStringLiteral("type ") + e.path();
    }
    return QStringLiteral("none");
}

} // namespace gs::test
