// Arbitrary bytes into the order-context reader: it must either decode or
// throw its error object, never crash; whatever decodes must survive a
// write-and-read-back unchanged. Read from text as broker bodies are, the
// same bytes must give the same context or the same error.

#include "input_limits.h"
#include "models/app_context.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <string_view>

namespace {

// The context, or the error's text.
std::variant<gs::AppContext, QString> decode(gs::JsonValue json)
{
    try {
        return gs::AppContext::fromJson(json);
    } catch (const gs::AppError &e) {
        return e.toString();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Both readers see the text through the same door: nesting or an
    // object too large to walk is no JSON for either.
    const auto json = gs::parseBoundedJson(std::string_view(reinterpret_cast<const char *>(data), size));
    const gs::JsonText text(std::string_view(reinterpret_cast<const char *>(data), size));
    if (text.isValid() != !json.is_discarded())
        std::abort();
    if (json.is_discarded())
        return 0;
    if (decode(json) != decode(text.root()))
        std::abort();
    try {
        const gs::AppContext context = gs::AppContext::fromJson(json);
        const nlohmann::ordered_json written = context.toJson();
        const std::string text = written.dump();
        if (!(gs::AppContext::fromJson(nlohmann::ordered_json::parse(text)) == context))
            std::abort();
        if (context.order)
            (void)context.order->getTotalPrice().floor();
    } catch (const gs::AppError &) {
    }
    // The decimal reader on its own, for texts the context would not reach.
    if (json.is_string()) {
        if (const auto d = gs::Decimal::tryFromJson(json)) {
            if (!(gs::Decimal::parse(d->toStdString()) == *d))
                std::abort();
        }
    }
    return 0;
}
