#pragma once

// The pairing payload: which POS terminal the display belongs to, and the
// plug-in endpoint that its subscribe tasks go to. It arrives from the
// payload service (by pairing code) or as the first command-line argument.
// Every member is required; the same JSON is written when it is stored.

#include "json_reader.h"

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace gs {

using Json = nlohmann::ordered_json;

// The POS plug-in endpoint to which subscribe tasks are addressed. Both ids
// become request path segments: one that is empty, blank, or holds "/", a backslash,
// "?", "#", ".." or a control character is refused where it is read.
struct Connection {
    QString terminal_id;
    QString component_name;

    static Connection fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const Connection &) const = default;
};

struct PosTerminal {
    QString id;
    QString name;

    static PosTerminal fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const PosTerminal &) const = default;
};

struct PosTerminalGroup {
    QString id;
    QString name;

    static PosTerminalGroup fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const PosTerminalGroup &) const = default;
};

struct PosRestaurant {
    QString name;
    QString company_name;
    QString address;

    static PosRestaurant fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const PosRestaurant &) const = default;
};

struct TerminalInfo {
    PosTerminal terminal;
    PosTerminalGroup terminal_group;
    PosRestaurant restaurant;

    static TerminalInfo fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const TerminalInfo &) const = default;
};

struct PayloadData {
    Connection connection;
    TerminalInfo terminal_info;

    static PayloadData fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    // "PayloadData: " and the JSON text.
    QString toString() const;
    bool operator==(const PayloadData &) const = default;
};

// The payload service's answer.
struct RootPayload {
    // Remaining validity of the code in seconds; kept, never consulted.
    std::int64_t seconds_left = 0;
    PayloadData payload;

    static RootPayload fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    // "RootPayload: " and the JSON text.
    QString toString() const;
    bool operator==(const RootPayload &) const = default;
};

} // namespace gs
