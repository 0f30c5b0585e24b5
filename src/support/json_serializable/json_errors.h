#pragma once

#include "../app_error.h"

namespace gs {

// A JSON document could not be read into a model. `path()` says where, in
// the form $.general_config.localizations[0].name.
class JsonReadError : public AppError {
public:
    JsonReadError(QString path, QString message);
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// A value of the wrong JSON type: "JsonTypeError path[$.title] expected[string] found[number]".
class JsonTypeError : public JsonReadError {
public:
    JsonTypeError(const QString &path, const QString &expected, const QString &found);
};

// A value of the right type whose text cannot be read (a colour that is not
// hexadecimal): "JsonFormatError path[$.preloader_tone] message[...]".
class JsonFormatError : public JsonReadError {
public:
    JsonFormatError(const QString &path, const QString &message);
};

} // namespace gs
