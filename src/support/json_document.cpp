/*
 * Gives one read-only view over two kinds of JSON storage: an nlohmann tree or a simdjson
 * document. A text passes the shape check, then goes to simdjson, and to nlohmann only if simdjson
 * refuses it. Views made from the result point into that storage, and a non-null m_tree decides in
 * the accessors which side is read. Parsing borrows a per-thread parser that is handed back when
 * the JsonText dies, so a JsonText must outlive its views and be destroyed on the thread that
 * built it.
 */
#include "json_document.h"

#include "input_limits.h"

#include <new>
#include <unordered_map>
#include <simdjson.h>

namespace gs {

namespace dom = simdjson::dom;

// The element is built inside JsonValue::m_element, so it must fit that array's size and
// alignment.
static_assert(sizeof(dom::element) <= 2 * sizeof(void *) && alignof(dom::element) <= alignof(void *));
// JsonValue's implicit copy copies the raw bytes and no element destructor is run; both are right
// only for a trivial type.
static_assert(std::is_trivially_copyable_v<dom::element> && std::is_trivially_destructible_v<dom::element>);

// The bridge between the opaque bytes in JsonValue and the simdjson type, so that the header need
// not name simdjson.
struct JsonValueAccess {
    static JsonValue make(const dom::element &element)
    {
        JsonValue value;
        new (value.m_element) dom::element(element);
        value.m_type = typeOf(element);
        return value;
    }

    static JsonValue::Type typeOf(const dom::element &element)
    {
        switch (element.type()) {
        case dom::element_type::ARRAY:
            return JsonValue::Type::array;
        case dom::element_type::OBJECT:
            return JsonValue::Type::object;
        // The same number can have another type per storage: 5 is an integer here, while
        // nlohmann's parser stores it as unsigned. Code that reads whole numbers has to accept
        // both types.
        case dom::element_type::INT64:
            return JsonValue::Type::integer;
        case dom::element_type::UINT64:
            return JsonValue::Type::unsignedInteger;
        case dom::element_type::DOUBLE:
            return JsonValue::Type::real;
        case dom::element_type::STRING:
            return JsonValue::Type::string;
        case dom::element_type::BOOL:
            return JsonValue::Type::boolean;
        case dom::element_type::NULL_VALUE:
            break;
        }
        return JsonValue::Type::null;
    }

    static const dom::element &element(const JsonValue &value)
    {
        // Valid only for a value that make() built: in a view of a tree these bytes hold no
        // element.
        return *std::launder(reinterpret_cast<const dom::element *>(value.m_element));
    }

    static const nlohmann::ordered_json *tree(const JsonValue &value) { return value.m_tree; }
};

namespace {

using Tree = nlohmann::ordered_json;

const dom::element &simd(const JsonValue &value)
{
    return JsonValueAccess::element(value);
}

// The members of a parsed object, a repeated key once: at its first place
// with its last value, as the nlohmann tree keeps it.
template<class Visit>
void visitMembers(const dom::object &object, Visit visit)
{
    // A peer's object may hold hundreds of thousands of members: past a
    // handful, repeats are found through a table instead of by rescanning.
    constexpr std::size_t kScanned = 32;
    if (object.size() > kScanned) {
        // The keys are views into the parsed document, so no key text is copied.
        std::unordered_map<std::string_view, dom::element> last;
        last.reserve(object.size());
        // Later values overwrite earlier ones. For {"a":1,"b":2,"a":3} the table ends as a=3, b=2,
        // and the second walk visits a with 3, then b with 2.
        for (auto it = object.begin(); it != object.end(); ++it)
            last.insert_or_assign(it.key(), it.value());
        for (auto it = object.begin(); it != object.end(); ++it) {
            const auto found = last.find(it.key());
            if (found == last.end())
                continue; // visited at its first place
            // The visit comes before the erase because the value passed is a reference into the
            // table entry.
            visit(it.key_c_str(), found->second);
            last.erase(found);
        }
        return;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string_view key = it.key();
        bool seen = false;
        // Looks back for the same key, so that only its first place is visited. The rescanning is
        // quadratic but runs on at most 32 members.
        for (auto before = object.begin(); before != it; ++before) {
            if (before.key() == key) {
                seen = true;
                break;
            }
        }
        if (seen)
            continue;
        dom::element value = it.value();
        auto later = it;
        for (++later; later != object.end(); ++later) {
            if (later.key() == key)
                value = later.value();
        }
        visit(it.key_c_str(), value);
    }
}

Tree toTree(const dom::element &element)
{
    switch (element.type()) {
    case dom::element_type::ARRAY: {
        Tree out = Tree::array();
        // Recurses once per nesting level; JsonText has already refused texts deeper than
        // kMaxJsonDepth.
        for (const dom::element child : dom::array(element))
            out.push_back(toTree(child));
        return out;
    }
    case dom::element_type::OBJECT: {
        Tree out = Tree::object();
        visitMembers(dom::object(element), [&out](const char *key, const dom::element &value) { out[key] = toTree(value); });
        return out;
    }
    case dom::element_type::INT64: {
        // nlohmann keeps every non-negative integer unsigned.
        const std::int64_t value = std::int64_t(element);
        return value >= 0 ? Tree(std::uint64_t(value)) : Tree(value);
    }
    case dom::element_type::UINT64:
        return Tree(std::uint64_t(element));
    case dom::element_type::DOUBLE:
        return Tree(double(element));
    case dom::element_type::STRING:
        return Tree(std::string(std::string_view(element)));
    case dom::element_type::BOOL:
        return Tree(bool(element));
    case dom::element_type::NULL_VALUE:
        break;
    }
    return Tree();
}

// One parser per thread keeps its buffers from message to message; a text
// parsed while another is still read gets a parser of its own.
struct SharedParser {
    // A new parse overwrites the document that earlier elements point into, hence the busy flag:
    // it stays set as long as the JsonText that borrowed the parser lives.
    dom::parser parser;
    bool busy = false;
};

SharedParser &sharedParser()
{
    thread_local SharedParser shared;
    return shared;
}

JsonValue::Type typeOf(const Tree &json)
{
    using Type = JsonValue::Type;
    switch (json.type()) {
    case Tree::value_t::boolean:
        return Type::boolean;
    case Tree::value_t::number_integer:
        return Type::integer;
    case Tree::value_t::number_unsigned:
        return Type::unsignedInteger;
    case Tree::value_t::number_float:
        return Type::real;
    case Tree::value_t::string:
        return Type::string;
    case Tree::value_t::array:
        return Type::array;
    case Tree::value_t::object:
        return Type::object;
    // Binary and discarded trees end up here too and read as null.
    default:
        return Type::null;
    }
}

} // namespace

// Keeps the address only, so the tree must outlive this view and all views taken from it.
JsonValue::JsonValue(const nlohmann::ordered_json &json) : m_tree(&json), m_type(typeOf(json)) {}

bool JsonValue::isNumber() const
{
    const Type t = type();
    return t == Type::integer || t == Type::unsignedInteger || t == Type::real;
}

bool JsonValue::toBool() const
{
    return m_tree ? m_tree->get<bool>() : bool(simd(*this));
}

std::string_view JsonValue::toStringView() const
{
    // No copy on either side: the view points into the tree's string or the parser's buffer.
    return m_tree ? std::string_view(m_tree->get_ref<const std::string &>()) : std::string_view(simd(*this));
}

QString JsonValue::toQString() const
{
    const std::string_view text = toStringView();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::int64_t JsonValue::toInt64() const
{
    return m_tree ? m_tree->get<std::int64_t>() : std::int64_t(simd(*this));
}

std::uint64_t JsonValue::toUInt64() const
{
    return m_tree ? m_tree->get<std::uint64_t>() : std::uint64_t(simd(*this));
}

double JsonValue::toDouble() const
{
    if (m_tree)
        return m_tree->get<double>();
    // Integers are converted too; beyond 2^53 in magnitude they may round to the nearest double.
    const dom::element &e = simd(*this);
    switch (e.type()) {
    case dom::element_type::INT64:
        return double(std::int64_t(e));
    case dom::element_type::UINT64:
        return double(std::uint64_t(e));
    default:
        return double(e);
    }
}

std::size_t JsonValue::size() const
{
    if (m_tree)
        return m_tree->size();
    const dom::element &e = simd(*this);
    if (e.is_array())
        return dom::array(e).size();
    // Counts a repeated key each time it stands: {"a":1,"a":2} gives 2 here, though forEachMember
    // visits one member. A tree holds the key once and gives 1.
    if (e.is_object())
        return dom::object(e).size();
    return 0;
}

std::optional<JsonValue> JsonValue::member(std::string_view key) const
{
    if (m_tree) {
        const auto it = m_tree->find(key);
        if (it == m_tree->end())
            return std::nullopt;
        return JsonValue(*it);
    }
    std::optional<JsonValue> found;
    // Does not stop at the first match, since a later repeat must win. Each lookup therefore walks
    // the whole object.
    for (const dom::key_value_pair field : dom::object(simd(*this))) {
        if (field.key == key)
            found = JsonValueAccess::make(field.value);
    }
    return found;
}

std::size_t JsonValue::rawMembers(JsonMember *out, std::size_t capacity) const
{
    const dom::object object(simd(*this));
    std::size_t count = 0;
    // Counting goes on after `out` is full, so a result above `capacity` tells the caller that
    // members were left out: 20 members with room for 16 fill 16 and return 20.
    for (auto it = object.begin(); it != object.end(); ++it, ++count) {
        if (count < capacity)
            out[count] = JsonMember{it.key(), JsonValueAccess::make(it.value())};
    }
    return count;
}

void JsonValue::forEachElementImpl(void (*call)(void *, JsonValue), void *context) const
{
    if (m_tree) {
        for (const Tree &element : *m_tree)
            call(context, JsonValue(element));
        return;
    }
    for (const dom::element element : dom::array(simd(*this)))
        call(context, JsonValueAccess::make(element));
}

void JsonValue::forEachMemberImpl(void (*call)(void *, const char *, JsonValue), void *context) const
{
    if (m_tree) {
        for (auto it = m_tree->begin(); it != m_tree->end(); ++it)
            call(context, it.key().c_str(), JsonValue(it.value()));
        return;
    }
    visitMembers(dom::object(simd(*this)),
                 [&](const char *key, const dom::element &value) { call(context, key, JsonValueAccess::make(value)); });
}

nlohmann::ordered_json JsonValue::toJson() const
{
    // Either way a deep copy, which may outlive the document.
    return m_tree ? *m_tree : toTree(simd(*this));
}

std::string JsonValue::dump() const
{
    return toJson().dump();
}

// What keeps the views alive: `root` points into the buffers of the borrowed parser or of `own`,
// unless `tree` is set and stands in for both.
struct JsonText::Parsed {
    std::unique_ptr<dom::parser> own;
    bool shared = false;
    dom::element root;
    std::optional<Tree> tree;

    ~Parsed()
    {
        if (!shared)
            return;
        // Looks up the parser of the thread running this destructor, which has to be the one that
        // borrowed it.
        SharedParser &parser = sharedParser();
        // The parser keeps buffers of some fifteen times the largest text it
        // read: after an outsized body they go, so one large order does not
        // hold tens of megabytes for the rest of the run.
        constexpr std::size_t kKeptCapacity = 512 * 1024;
        if (parser.parser.capacity() > kKeptCapacity)
            parser.parser = dom::parser();
        parser.busy = false;
    }
};

JsonText::JsonText(std::string_view text) : m_parsed(std::make_unique<Parsed>())
{
    // Deeper than any peer's message: nothing below walks it.
    if (!jsonDepthWithin(text))
        return;
    SharedParser &shared = sharedParser();
    dom::parser *parser = nullptr;
    if (!shared.busy) {
        shared.busy = true;
        // Set together with busy and before parsing, so that ~Parsed releases the parser even when
        // the text is refused or parsing throws.
        m_parsed->shared = true;
        parser = &shared.parser;
    } else {
        m_parsed->own = std::make_unique<dom::parser>();
        parser = m_parsed->own.get();
    }
    // The text has no padding of simdjson's own: it copies it into a padded
    // buffer of the parser's.
    if (parser->parse(text.data(), text.size(), true).get(m_parsed->root) == simdjson::SUCCESS) {
        m_valid = true;
        return;
    }
    // With exceptions off, a text that nlohmann refuses too comes back discarded and m_valid stays
    // false.
    Tree tree = Tree::parse(text.begin(), text.end(), nullptr, false);
    if (tree.is_discarded())
        return;
    m_parsed->tree = std::move(tree);
    m_valid = true;
}

// Defaulted here because unique_ptr needs the complete Parsed to delete it.
JsonText::~JsonText() = default;

JsonValue JsonText::root() const
{
    // The tree is set only when simdjson refused the text, and then `root` holds no usable
    // element.
    if (m_parsed->tree)
        return JsonValue(*m_parsed->tree);
    return JsonValueAccess::make(m_parsed->root);
}

} // namespace gs
