#pragma once

// What the POS terminal's plug-in tells the display about the till, decoded
// from the subscribe answer and the broker's context messages. Every record
// is a plain immutable value: decoded once, compared member by member,
// written back with its keys in field order.

#include "decimal.h"
#include "json_reader.h"
#include "vorlek_core/tools/text_item.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace gs {

using Json = nlohmann::ordered_json;

// How the POS rounds the order total to whole currency units.
enum class RoundingRule { none, down, up };

// "RoundingRule.none", "RoundingRule.down", "RoundingRule.up".
QString roundingRuleText(RoundingRule rule);
// "None", "Down" or "Up"; null reads as `down`, anything else fails.
RoundingRule roundingRuleFromJson(JsonValue json, const JsonPath &path = {});
Json roundingRuleToJson(RoundingRule rule);

struct ModifierItem {
    QString name;
    Decimal quantity;
    Decimal price;
    Decimal cost;

    static ModifierItem fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const ModifierItem &) const = default;
};

// The sum of the modifiers' costs (0 for none).
Decimal getTotalPrice(const std::vector<ModifierItem> &modifiers);

struct ProductItem {
    QString name;
    Decimal quantity;
    Decimal price;
    Decimal cost;
    std::vector<ModifierItem> modifiers;

    // Its cost plus its own modifiers' costs.
    Decimal getTotalPrice() const;
    // A placeholder product: no name, no modifiers, quantity 0 or 1, price 0.
    bool isEmpty() const;

    static ProductItem fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const ProductItem &) const = default;
};

struct OrderItem {
    std::int64_t itemType = 0;
    ProductItem primary;
    std::optional<ProductItem> secondary;
    std::vector<ModifierItem> modifiers;

    static OrderItem fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const OrderItem &) const = default;
};

struct Promotion {
    QString name;
    QStringList tags;
    QString imageUrl;

    static Promotion fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const Promotion &) const = default;

    // The name as marked-up pieces, cut to `maxLines` lines (0: all), with a
    // leading promo code on a line of its own.
    TextItems getNameTextItems(int maxLines) const;
};

struct Recommendation {
    QString name;
    QStringList tags;
    QString imageUrl;
    Decimal price;
    Decimal weight;
    QString weightType;

    static Recommendation fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const Recommendation &) const = default;
};

struct Loyalty {
    std::vector<Recommendation> recommendations;
    std::vector<Promotion> promotions;
    QString anonymousGreetingText;
    QString anonymousLoyaltyText;
    QString anonymousQrData;
    QString clientGreetingMessage;
    std::int64_t clientPointsTotal = 0;
    std::int64_t clientPointsAvailable = 0;
    double orderPointsSpent = 0;
    std::int64_t orderPointsEarned = 0;
    std::int64_t promotionsApplied = 0;
    bool bonusEarnEnabled = false;
    bool loyaltyEnabled = false;

    static Loyalty fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const Loyalty &) const = default;
};

// The identified loyalty guest.
struct Client {
    QString name;
    QString surname;
    QString phoneNumber;
    QString cardNumber;
    QString imageUrl;

    static Client fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const Client &) const = default;
};

struct Order {
    std::vector<OrderItem> orderItems;
    QString id;
    std::optional<QString> number;
    Loyalty loyalty;
    // Absent for an anonymous guest.
    std::optional<Client> client;
    Decimal discountAmount;
    QString status;

    bool isPayed() const { return status == QLatin1String("Closed"); }
    // The POS's costs of every line (products, second products, modifiers);
    // prices and quantities do not enter it. Exact, no rounding.
    Decimal getTotalPrice() const;

    static Order fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const Order &) const = default;
};

struct AppContext {
    std::optional<QString> terminalId;
    std::optional<QString> greetingText;
    std::optional<QString> greetingLogoImage;
    RoundingRule roundingRule = RoundingRule::down;
    QStringList greetingPromoImages;
    std::optional<QString> currentPosScreen;
    std::optional<bool> orderOpened;
    std::optional<Order> order;

    bool isPaymentScreen() const { return currentPosScreen == QLatin1String("OrderPayScreen"); }

    // Throws JsonDecodeError naming the path of the first value it cannot
    // read; nothing partial is ever returned.
    static AppContext fromJson(JsonValue json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const AppContext &) const = default;
};

} // namespace gs
