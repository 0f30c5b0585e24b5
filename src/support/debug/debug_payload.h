#pragma once

#include "../json_serializable/json_serializable_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <variant>
#include <vector>

namespace gs {

// One named value of the payload viewer: a text, or a list of child values
// that the viewer folds. Searches take lower-case text.
class DebugValue {
public:
    enum class Kind { Simple, List };

    static DebugValue simple(QString name, QString value);
    static DebugValue list(QString name, QList<DebugValue> children);

    // Lists get "name  [ n ]" with children "name_1"…, objects "name  { n }"
    // with children named by their keys, anything else its text form.
    static DebugValue parse(const QString &name, const nlohmann::ordered_json &object);
    static DebugValue parse(const QString &name, const JsonSerializableModel &model) { return parse(name, model.toJson()); }

    Kind kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    const QString &value() const { return m_value; }
    const QList<DebugValue> &children() const { return m_children; }

    // An empty search matches everything.
    bool containsText(const QString &search) const;
    QString toFilteredText(const QString &search) const;

private:
    static DebugValue parse(const QString &name, const nlohmann::ordered_json &object, int depth);

    Kind m_kind = Kind::Simple;
    QString m_name;
    QString m_value;
    QList<DebugValue> m_children;
};

class DebugItem {
public:
    DebugItem(QString name, QList<DebugValue> values) : m_name(std::move(name)), m_values(std::move(values)) {}

    const QString &name() const { return m_name; }
    const QList<DebugValue> &values() const { return m_values; }
    bool containsText(const QString &search) const;
    // Every value when the search is empty or the item's name holds it, else the matching ones.
    QList<DebugValue> getFilteredValues(const QString &search) const;

private:
    QString m_name;
    QList<DebugValue> m_values;
};

// A titled set of named values, typically a screen's data, for the payload viewer.
class DebugPayload {
public:
    explicit DebugPayload(QString title = {}) : m_title(std::move(title)) {}

    const QString &title() const { return m_title; }
    // Replaces an item of the same name in its place; new names go last.
    void put(const QString &name, const nlohmann::ordered_json &object);
    void put(const QString &name, const JsonSerializableModel &model) { put(name, model.toJson()); }
    const QList<DebugItem> &getItems() const { return m_items; }
    // The text shared as "debug.txt".
    QString toFilteredText(const QString &search) const;

private:
    QString m_title;
    QList<DebugItem> m_items;
};

} // namespace gs
