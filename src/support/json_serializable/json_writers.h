/*
 * Converts between Qt strings and JSON's UTF-8 text, and builds JSON arrays and objects from
 * containers, with the caller's writer turning each value into JSON.
 */
#pragma once

#include "../json_reader.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <vector>

namespace gs {

// Objects keep their key order, so documents are written back as they came.
using Json = nlohmann::ordered_json;

inline QString qStringOf(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

inline Json jsonString(const QString &text)
{
    return Json(text.toStdString());
}

inline Json jsonStringList(const QStringList &list)
{
    // A default Json is null; starting from array() makes an empty list come out as [].
    Json out = Json::array();
    for (const QString &text : list)
        out.push_back(text.toStdString());
    return out;
}

template<class T, class Write>
Json jsonArrayOf(const std::vector<T> &values, Write write)
{
    Json out = Json::array();
    for (const T &value : values)
        out.push_back(write(value));
    return out;
}

template<class T, class Write>
Json jsonObjectOf(const OrderedMap<T> &values, Write write)
{
    // For the same reason an empty map gives {} and not null.
    Json out = Json::object();
    for (const auto &[key, value] : values)
        out[key.toStdString()] = write(value);
    return out;
}

} // namespace gs
