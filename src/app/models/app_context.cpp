/*
 * Turns the till's JSON context into value records and back, and derives order totals and
 * promotion text from them. Decoding starts at AppContext::fromJson and descends through the order
 * to its lines, products, loyalty and client, with a JsonPath handed along so that an error can
 * name the place. Encoding mirrors it with toJson, where the order of the assignments is the order
 * of the keys. Absent optionals are left out, but members that decode to a default are written in
 * full, so a round trip may add keys.
 */
#include "app_context.h"

#include "vorlek_core/tools/tools_rich_text.h"

#include <QRegularExpression>

namespace gs {

namespace {

// toStdString yields UTF-8, the encoding nlohmann expects in its strings.
std::string text(const QString &s)
{
    return s.toStdString();
}

// Starts from Json::array() because a default Json is null: an empty list must come out as [] and
// not as null.
Json textList(const QStringList &list)
{
    Json out = Json::array();
    for (const QString &s : list)
        out.push_back(text(s));
    return out;
}

// Works for any T with a const toJson(), keeps the order of the vector and gives [] for an empty
// one.
template<class T>
Json objectList(const std::vector<T> &list)
{
    Json out = Json::array();
    for (const T &item : list)
        out.push_back(item.toJson());
    return out;
}

// Wraps T::fromJson in a callable taking both arguments, so the object reader can pass the path of
// the nested value and errors below it keep their full location.
template<class T>
auto reader()
{
    return [](JsonValue json, const JsonPath &path) { return T::fromJson(json, path); };
}

} // namespace

// The switch has no default, so a compiler can warn when an enumerator is added; `down` leaves the
// switch to share the final return, which also covers a value outside the enum. These spellings
// are not the JSON ones: roundingRuleFromJson would refuse "RoundingRule.up".
QString roundingRuleText(RoundingRule rule)
{
    switch (rule) {
    case RoundingRule::none:
        return QStringLiteral("RoundingRule.none");
    case RoundingRule::up:
        return QStringLiteral("RoundingRule.up");
    case RoundingRule::down:
        break;
    }
    return QStringLiteral("RoundingRule.down");
}

// The match is exact and case-sensitive: "Up" gives `up`, while "up" falls through to the throw.
RoundingRule roundingRuleFromJson(JsonValue json, const JsonPath &path)
{
    if (json.isNull())
        return RoundingRule::down;
    if (json.isString()) {
        const std::string_view value = json.toStringView();
        if (value == "None")
            return RoundingRule::none;
        if (value == "Down")
            return RoundingRule::down;
        if (value == "Up")
            return RoundingRule::up;
    }
    // A string is quoted as it is, any other type by its JSON dump, so the message shows the value
    // for a wrong type too: the number 3 is reported as `3`.
    const QString offending = json.isString() ? json.toQString() : QString::fromStdString(json.dump());
    throw JsonDecodeError(path.toString(),
                          QStringLiteral("`%1` is not one of the supported values: None, Down, Up").arg(offending));
}

// Must stay the inverse of roundingRuleFromJson: each word written here is one that it accepts.
Json roundingRuleToJson(RoundingRule rule)
{
    switch (rule) {
    case RoundingRule::none:
        return "None";
    case RoundingRule::up:
        return "Up";
    case RoundingRule::down:
        break;
    }
    return "Down";
}

// Designated initializers have to follow the declaration order of the struct, and they are
// evaluated in that order, so with several bad members the first one declared is the one reported.
// The same holds for the other fromJson methods here.
ModifierItem ModifierItem::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return ModifierItem{
        .name = r.string("name"),
        .quantity = r.decimal("quantity"),
        .price = r.decimal("price"),
        .cost = r.decimal("cost"),
    };
}

Json ModifierItem::toJson() const
{
    Json out = Json::object();
    out["name"] = text(name);
    out["quantity"] = quantity.toJson();
    out["price"] = price.toJson();
    out["cost"] = cost.toJson();
    return out;
}

// Adds `cost` alone, taking it as the finished amount of the modifier: quantity 2, price 10 and
// cost 15 add 15, not 20.
Decimal getTotalPrice(const std::vector<ModifierItem> &modifiers)
{
    Decimal sum;
    for (const ModifierItem &m : modifiers)
        sum += m.cost;
    return sum;
}

Decimal ProductItem::getTotalPrice() const
{
    // The gs:: is needed: inside the class the member getTotalPrice hides the free function of the
    // same name. A cost of 100 with modifiers costing 10 and 5 gives 115.
    return cost + gs::getTotalPrice(modifiers);
}

// A default-built ProductItem passes this test, which is what OrderItem::fromJson puts in for a
// missing primary. `cost` is not looked at.
bool ProductItem::isEmpty() const
{
    return name.isEmpty() && modifiers.empty() && (quantity.isZero() || quantity == Decimal(1)) && price.isZero();
}

ProductItem ProductItem::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return ProductItem{
        .name = r.string("name"),
        .quantity = r.decimal("quantity"),
        .price = r.decimal("price"),
        .cost = r.decimal("cost"),
        .modifiers = r.objects<ModifierItem>("modifiers", reader<ModifierItem>()),
    };
}

Json ProductItem::toJson() const
{
    Json out = Json::object();
    out["name"] = text(name);
    out["quantity"] = quantity.toJson();
    out["price"] = price.toJson();
    out["cost"] = cost.toJson();
    out["modifiers"] = objectList(modifiers);
    return out;
}

// A missing primary becomes an empty ProductItem, so code using a line need not check for it; a
// missing secondary stays absent, because having no second product is a case of its own.
OrderItem OrderItem::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return OrderItem{
        .itemType = r.integer("itemType"),
        .primary = r.optionalObject<ProductItem>("primary", reader<ProductItem>()).value_or(ProductItem{}),
        .secondary = r.optionalObject<ProductItem>("secondary", reader<ProductItem>()),
        .modifiers = r.objects<ModifierItem>("modifiers", reader<ModifierItem>()),
    };
}

Json OrderItem::toJson() const
{
    Json out = Json::object();
    out["itemType"] = itemType;
    out["primary"] = primary.toJson();
    if (secondary)
        out["secondary"] = secondary->toJson();
    out["modifiers"] = objectList(modifiers);
    return out;
}

Promotion Promotion::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return Promotion{
        .name = r.string("name"),
        .tags = r.strings("tags"),
        .imageUrl = r.string("imageUrl"),
    };
}

Json Promotion::toJson() const
{
    Json out = Json::object();
    out["name"] = text(name);
    out["tags"] = textList(tags);
    out["imageUrl"] = text(imageUrl);
    return out;
}

// Works on a copy of the name, and the order of the steps matters: empty code markers go first,
// then leading blanks, then written line breaks become real ones, then a leading code gets its
// line, and only then are lines counted and cut. "!code!ABC!code! Tea" becomes "!code!ABC!code! "
// and "Tea" on two lines; with maxLines 1 only the code line is left.
TextItems Promotion::getNameTextItems(int maxLines) const
{
    // Static, so the pattern is built once. The `.*` is greedy and runs to the last "!code! " of
    // the first line: in "!code!A!code! or !code!B!code! Tea" both codes and the "or" are captured
    // together.
    static const QRegularExpression leadingCode(QStringLiteral("^(!code!.*!code! )"));
    QString out = name;
    // An empty pair would match the pattern above, since `.*` accepts nothing, and would get a
    // line of its own.
    out.remove(QStringLiteral("!code!!code!"));
    // Removing a pair can leave a blank in front, as in "!code!!code! Tea", and the pattern is
    // anchored at the very start, so a blank there would hide a code that follows. Written line
    // breaks are not converted yet, so a name beginning with one keeps its empty first line.
    qsizetype start = 0;
    while (start < out.size() && out.at(start).isSpace())
        ++start;
    out.remove(0, start);
    // The text carries line breaks as two characters, a backslash or a slash followed by n; both
    // forms become a real newline.
    out.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    out.replace(QStringLiteral("/n"), QStringLiteral("\n"));
    // capturedEnd() lies after the blank that closes the match, so the newline goes between that
    // blank and the rest of the name: at index 16 for "!code!ABC!code! Tea".
    if (const QRegularExpressionMatch code = leadingCode.match(out); code.hasMatch())
        out.insert(code.capturedEnd(), QLatin1Char('\n'));
    // Zero or a negative maxLines keeps all lines, and a name with fewer lines than the limit is
    // unchanged.
    if (maxLines > 0)
        out = out.split(QLatin1Char('\n')).mid(0, maxLines).join(QLatin1Char('\n'));
    TextItems items = ToolsRichText::prepareText(out);
    ToolsRichText::splitByPromocode(items);
    ToolsRichText::splitByColors(items);
    return items;
}

Recommendation Recommendation::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return Recommendation{
        .name = r.string("name"),
        .tags = r.strings("tags"),
        .imageUrl = r.string("imageUrl"),
        .price = r.decimal("price"),
        .weight = r.decimal("weight"),
        .weightType = r.string("weightType"),
    };
}

Json Recommendation::toJson() const
{
    Json out = Json::object();
    out["name"] = text(name);
    out["tags"] = textList(tags);
    out["imageUrl"] = text(imageUrl);
    out["price"] = price.toJson();
    out["weight"] = weight.toJson();
    out["weightType"] = text(weightType);
    return out;
}

// orderPointsSpent is the one points value read as a real number, so it may carry a fraction; the
// others are integers.
Loyalty Loyalty::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return Loyalty{
        .recommendations = r.objects<Recommendation>("recommendations", reader<Recommendation>()),
        .promotions = r.objects<Promotion>("promotions", reader<Promotion>()),
        .anonymousGreetingText = r.string("anonymousGreetingText"),
        .anonymousLoyaltyText = r.string("anonymousLoyaltyText"),
        .anonymousQrData = r.string("anonymousQrData"),
        .clientGreetingMessage = r.string("clientGreetingMessage"),
        .clientPointsTotal = r.integer("clientPointsTotal"),
        .clientPointsAvailable = r.integer("clientPointsAvailable"),
        .orderPointsSpent = r.real("orderPointsSpent"),
        .orderPointsEarned = r.integer("orderPointsEarned"),
        .promotionsApplied = r.integer("promotionsApplied"),
        .bonusEarnEnabled = r.boolean("bonusEarnEnabled"),
        .loyaltyEnabled = r.boolean("loyaltyEnabled"),
    };
}

Json Loyalty::toJson() const
{
    Json out = Json::object();
    out["recommendations"] = objectList(recommendations);
    out["promotions"] = objectList(promotions);
    out["anonymousGreetingText"] = text(anonymousGreetingText);
    out["anonymousLoyaltyText"] = text(anonymousLoyaltyText);
    out["anonymousQrData"] = text(anonymousQrData);
    out["clientGreetingMessage"] = text(clientGreetingMessage);
    out["clientPointsTotal"] = clientPointsTotal;
    out["clientPointsAvailable"] = clientPointsAvailable;
    out["orderPointsSpent"] = orderPointsSpent;
    out["orderPointsEarned"] = orderPointsEarned;
    out["promotionsApplied"] = promotionsApplied;
    out["bonusEarnEnabled"] = bonusEarnEnabled;
    out["loyaltyEnabled"] = loyaltyEnabled;
    return out;
}

Client Client::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return Client{
        .name = r.string("name"),
        .surname = r.string("surname"),
        .phoneNumber = r.string("phoneNumber"),
        .cardNumber = r.string("cardNumber"),
        .imageUrl = r.string("imageUrl"),
    };
}

Json Client::toJson() const
{
    Json out = Json::object();
    out["name"] = text(name);
    out["surname"] = text(surname);
    out["phoneNumber"] = text(phoneNumber);
    out["cardNumber"] = text(cardNumber);
    out["imageUrl"] = text(imageUrl);
    return out;
}

// Each line adds its primary, its secondary if there is one, and the modifiers of the line itself,
// which are separate from those inside the products. A primary of 200 with a modifier of 20, a
// secondary of 150 and a line modifier of 30 give 400. discountAmount is not subtracted.
Decimal Order::getTotalPrice() const
{
    Decimal sum;
    for (const OrderItem &item : orderItems) {
        sum += item.primary.getTotalPrice();
        if (item.secondary)
            sum += item.secondary->getTotalPrice();
        sum += gs::getTotalPrice(item.modifiers);
    }
    return sum;
}

// Missing loyalty data becomes a default Loyalty, with loyaltyEnabled false and empty lists, while
// a missing client stays absent and so remains distinct from a client with empty fields.
Order Order::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    return Order{
        .orderItems = r.objects<OrderItem>("orderItems", reader<OrderItem>()),
        .id = r.string("id"),
        .number = r.optionalString("number"),
        .loyalty = r.optionalObject<Loyalty>("loyalty", reader<Loyalty>()).value_or(Loyalty{}),
        .client = r.optionalObject<Client>("client", reader<Client>()),
        .discountAmount = r.decimal("discountAmount"),
        .status = r.string("status"),
    };
}

Json Order::toJson() const
{
    Json out = Json::object();
    out["orderItems"] = objectList(orderItems);
    out["id"] = text(id);
    if (number)
        out["number"] = text(*number);
    out["loyalty"] = loyalty.toJson();
    if (client)
        out["client"] = client->toJson();
    out["discountAmount"] = discountAmount.toJson();
    out["status"] = text(status);
    return out;
}

AppContext AppContext::fromJson(JsonValue json, const JsonPath &path)
{
    const JsonObjectReader r(json, path);
    // Looked up first because a missing key also means `down`; when present, the value is decoded
    // with its own path so that an error names roundingRule.
    const std::optional<JsonValue> rule = r.find("roundingRule");
    return AppContext{
        .terminalId = r.optionalString("terminalId"),
        .greetingText = r.optionalString("greetingText"),
        .greetingLogoImage = r.optionalString("greetingLogoImage"),
        .roundingRule = rule ? roundingRuleFromJson(*rule, r.pathOf("roundingRule")) : RoundingRule::down,
        .greetingPromoImages = r.strings("greetingPromoImages"),
        .currentPosScreen = r.optionalString("currentPosScreen"),
        .orderOpened = r.optionalBoolean("orderOpened"),
        .order = r.optionalObject<Order>("order", reader<Order>()),
    };
}

// The rounding rule is always written, so a context that came without one goes out with "Down".
// orderOpened is tested for presence, not truth: a known false is written as false.
Json AppContext::toJson() const
{
    Json out = Json::object();
    if (terminalId)
        out["terminalId"] = text(*terminalId);
    if (greetingText)
        out["greetingText"] = text(*greetingText);
    if (greetingLogoImage)
        out["greetingLogoImage"] = text(*greetingLogoImage);
    out["roundingRule"] = roundingRuleToJson(roundingRule);
    out["greetingPromoImages"] = textList(greetingPromoImages);
    if (currentPosScreen)
        out["currentPosScreen"] = text(*currentPosScreen);
    if (orderOpened)
        out["orderOpened"] = *orderOpened;
    if (order)
        out["order"] = order->toJson();
    return out;
}

} // namespace gs
