#pragma once

#include "json_node.h"

#include <QString>

namespace gs {

// Base of the JSON-backed records. Two records are equal when their JSON texts
// are equal; the text form is "ClassName: {json}".
class JsonSerializableModel {
public:
    virtual ~JsonSerializableModel() = default;

    virtual Json toJson() const = 0;
    virtual QString className() const = 0;

    QString jsonText() const { return qStringOf(toJson().dump()); }
    QString toString() const { return className() + QStringLiteral(": ") + jsonText(); }

    friend bool operator==(const JsonSerializableModel &a, const JsonSerializableModel &b)
    {
        return a.toJson().dump() == b.toJson().dump();
    }

protected:
    JsonSerializableModel() = default;
    JsonSerializableModel(const JsonSerializableModel &) = default;
    JsonSerializableModel &operator=(const JsonSerializableModel &) = default;
};

} // namespace gs
