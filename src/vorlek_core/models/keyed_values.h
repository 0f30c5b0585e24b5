#pragma once

#include "json_serializable/json_serializable_model.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace gs {

// Optional values under a fixed list of JSON keys, written in that order.
// `Converter` reads and writes one value (null meaning absent). The keys are
// string literals, so their views are also C strings.
template<class T, class Converter>
class KeyedValues {
public:
    using Keys = std::span<const std::string_view>;

    explicit KeyedValues(Keys keys) : m_keys(keys), m_values(keys.size()) {}

    Keys keys() const { return m_keys; }
    std::size_t size() const { return m_values.size(); }
    const std::optional<T> &at(std::size_t i) const { return m_values.at(i); }
    void setAt(std::size_t i, std::optional<T> value) { m_values.at(i) = std::move(value); }

    // Position of a key, or -1 when it is not one of ours.
    int indexOf(std::string_view key) const
    {
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i] == key)
                return int(i);
        return -1;
    }
    std::optional<T> value(std::string_view key) const
    {
        const int i = indexOf(key);
        return i < 0 ? std::nullopt : m_values[std::size_t(i)];
    }
    bool allPresent() const
    {
        for (const auto &v : m_values)
            if (!v)
                return false;
        return true;
    }

    // Reads our keys from an object; other keys are ignored.
    void read(const JsonObjectReader &object)
    {
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            const char *key = m_keys[i].data();
            m_values[i] = Converter::fromJson(object.value(key), object.pathOf(key));
        }
    }
    // Writes the present values, in key order.
    void write(Json &out) const
    {
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            if (m_values[i])
                out[std::string(m_keys[i])] = Converter::toJson(m_values[i]);
    }

private:
    Keys m_keys;
    std::vector<std::optional<T>> m_values;
};

// A record that is nothing but such keyed values (the top-level colour and
// font overlays). `Names` gives `className` and `keys`.
template<class T, class Converter, class Names>
class KeyedModel : public JsonSerializableModel {
public:
    KeyedModel() : m_values(Names::keys) {}

    static KeyedModel fromJson(JsonValue json, const JsonPath &path = {})
    {
        KeyedModel model;
        model.m_values.read(JsonObjectReader(json, path));
        return model;
    }

    std::optional<T> value(std::string_view key) const { return m_values.value(key); }

    Json toJson() const override
    {
        Json out = Json::object();
        m_values.write(out);
        return out;
    }
    QString className() const override { return QString::fromLatin1(Names::className); }

private:
    KeyedValues<T, Converter> m_values;
};

} // namespace gs
