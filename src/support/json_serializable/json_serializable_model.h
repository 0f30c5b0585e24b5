#pragma once

#include "json_writers.h"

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

// Text members of a record by JSON key: missing or null reads as "", and
// every key is written.
template<class Model>
using StringField = std::pair<const char *, QString Model::*>;

template<class Model, std::size_t N>
void readStringFields(const JsonObjectReader &r, Model &model, const StringField<Model> (&fields)[N])
{
    for (const auto &[key, member] : fields)
        model.*member = r.string(key);
}

template<class Model, std::size_t N>
void writeStringFields(Json &out, const Model &model, const StringField<Model> (&fields)[N])
{
    for (const auto &[key, member] : fields)
        out[key] = jsonString(model.*member);
}

} // namespace gs
