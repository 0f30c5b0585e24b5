// Decoding and encoding of a large order context: a 200-line order whose
// lines carry modifiers and second products, with promotions and
// recommendations, as a busy banquet order would arrive from the POS.

#include "models/app_context.h"
#include "input_limits.h"
#include "models/rabbit.h"
#include "rest/mask.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

nlohmann::ordered_json modifier(int i)
{
    // The price goes out as a JSON string and the cost as a number, so a decode of this order has
    // to read amounts in both forms.
    return {{"name", "Добавка " + std::to_string(i)}, {"quantity", 1}, {"price", "35.50"}, {"cost", 35.5}};
}

nlohmann::ordered_json product(int i)
{
    // Quantity cycles through 1, 2 and 3, and the cost text is the whole part times the quantity
    // with a fixed fraction: i = 4 gives quantity 2 and "498.70".
    return {{"name", "Блюдо номер " + std::to_string(i)},
            {"quantity", i % 3 + 1},
            {"price", "249.90"},
            {"cost", std::to_string(249 * (i % 3 + 1)) + ".70"},
            {"modifiers", {modifier(i), modifier(i + 1)}}};
}

std::string largeOrderText()
{
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (int i = 0; i < 200; ++i) {
        nlohmann::ordered_json line = {{"itemType", 1}, {"primary", product(i)}};
        // Every fourth line, 50 of the 200, gets a second product. The offsets 1000 here and 2000
        // below keep its name and the line modifier's name apart from those of the primary
        // products, which stay below 201.
        if (i % 4 == 0)
            line["secondary"] = product(i + 1000);
        line["modifiers"] = {modifier(i + 2000)};
        lines.push_back(line);
    }
    nlohmann::ordered_json promotions = nlohmann::ordered_json::array();
    nlohmann::ordered_json recommendations = nlohmann::ordered_json::array();
    for (int i = 0; i < 10; ++i) {
        // A braced list becomes a JSON object only when each element is a pair led by a string.
        // The outer list is one, while the two plain strings under "tags" stay an array.
        promotions.push_back({{"name", "<b>Акция</b> " + std::to_string(i)},
                              {"tags", {"promo", "hot"}},
                              {"imageUrl", "https://img.example/promo/" + std::to_string(i) + ".png"}});
        recommendations.push_back({{"name", "Напиток " + std::to_string(i)},
                                   {"tags", {"drink"}},
                                   {"imageUrl", "https://img.example/dish/" + std::to_string(i) + ".png"},
                                   {"price", 129.9},
                                   {"weight", "0.5"},
                                   {"weightType", "л"}});
    }
    const nlohmann::ordered_json context = {
        {"terminalId", "6f1c7a52-5c1e-4a8e-9d7e-0b7f4cfa1b2d"},
        {"roundingRule", "Down"},
        {"greetingPromoImages", {"https://img.example/idle/1.png", "https://img.example/idle/2.png"}},
        {"currentPosScreen", "OrderScreen"},
        {"orderOpened", true},
        {"order",
         {{"orderItems", lines},
          {"id", "order-1"},
          {"number", "1042"},
          {"loyalty",
           {{"recommendations", recommendations},
            {"promotions", promotions},
            {"clientPointsTotal", 1200},
            {"orderPointsSpent", 150.0},
            {"loyaltyEnabled", true}}},
          {"client", {{"name", "Анна"}, {"cardNumber", "777"}}},
          {"discountAmount", "150.00"},
          {"status", "Open"}}}};
    // Without an indent argument dump() writes compact JSON and leaves Cyrillic as raw UTF-8, two
    // bytes a letter, so the byte count is higher than the character count.
    return context.dump();
}

// The text is built on the first call and kept for the life of the process, so the returned
// reference stays valid and the benchmarks that use it all read identical bytes.
const std::string &orderText()
{
    static const std::string text = largeOrderText();
    return text;
}

// The broker's path: message text to context, parsed by JsonText.
void BM_DecodeText(benchmark::State &state)
{
    for (auto _ : state) {
        // Both the parsed document and the context are locals of the loop body, so freeing them is
        // timed along with parsing and decoding.
        const gs::JsonText text(orderText());
        auto context = gs::AppContext::fromJson(text.root());
        benchmark::DoNotOptimize(context);
    }
    // Iterations times text size gives the total bytes read, from which the library reports bytes
    // per second. Both factors are widened to 64 bits before the multiplication.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(orderText().size()));
}

// The same through an nlohmann tree, as the broker's path read before.
void BM_DecodeTextTree(benchmark::State &state)
{
    for (auto _ : state) {
        // The tree is a temporary that lives until fromJson returns, so its destruction is part of
        // each iteration too.
        auto context = gs::AppContext::fromJson(nlohmann::ordered_json::parse(orderText()));
        benchmark::DoNotOptimize(context);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(orderText().size()));
}

// Where the time goes: the parse alone, each way.
void BM_ParseText(benchmark::State &state)
{
    for (auto _ : state) {
        const gs::JsonText text(orderText());
        // Using the result keeps the compiler from dropping a parse that nothing else reads.
        benchmark::DoNotOptimize(text.isValid());
    }
}

void BM_ParseTree(benchmark::State &state)
{
    for (auto _ : state) {
        auto json = nlohmann::ordered_json::parse(orderText());
        benchmark::DoNotOptimize(json);
    }
}

// The model alone, from a document JsonText parsed once.
void BM_DecodeParsedText(benchmark::State &state)
{
    // Parsed before the loop, where the timer is not yet running, and kept alive through it
    // because each iteration reads its root again.
    const gs::JsonText text(orderText());
    for (auto _ : state) {
        auto context = gs::AppContext::fromJson(text.root());
        benchmark::DoNotOptimize(context);
    }
}

// A whole broker message body: envelope, task and the 200-line context.
void BM_DecodeMessage(benchmark::State &state)
{
    const nlohmann::ordered_json envelope = {
        {"method", "create_task"},
        {"data",
         {{"id", "task-1"},
          {"terminal_id", "display-1"},
          {"component_key", "virur-iziriv-idu"},
          {"relative_expiration", 60},
          {"method", "gs_update_context"},
          {"payload", nlohmann::ordered_json::parse(orderText())},
          {"created_at", "2026-12-16T09:00:00.123456Z"}}}};
    const QByteArray body = QByteArray::fromStdString(envelope.dump());
    for (auto _ : state) {
        auto message = gs::RabbitMessage::fromBody(body);
        benchmark::DoNotOptimize(message);
    }
}

// The largest body the door lets through (just under 4 MB: an order of
// some 30,000 short lines) over every step a body takes before it is shown:
// the shape check, masking and cutting for the log, and decoding.
void BM_DoorLargestBody(benchmark::State &state)
{
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    nlohmann::ordered_json envelope;
    std::string text;
    for (int i = 0;; ++i) {
        items.push_back({{"itemType", 1}, {"primary", {{"name", "Позиция " + std::to_string(i)}, {"quantity", "1"}, {"price", "100"}, {"cost", "100"}}}});
        // Serialising the whole envelope costs more as it grows, so the size is tested only after
        // each full thousand lines: at i = 999, 1999 and so on.
        if (i % 1000 != 999)
            continue;
        envelope = {{"method", "create_task"},
                    {"data",
                     {{"id", "task-1"}, {"terminal_id", "display-1"}, {"component_key", "virur-iziriv-idu"}, {"method", "gs_update_context"},
                      {"payload", {{"terminalId", "pos-1"}, {"order", {{"id", "o"}, {"orderItems", items}}}}}}}};
        const std::string next = envelope.dump();
        // Stops at the first size within 200,000 bytes of the limit. That attempt is discarded and
        // text keeps the previous one, so the body measured holds a whole number of thousands of
        // lines and stays below the limit by at least that margin.
        if (qsizetype(next.size()) > gs::kMaxBrokerBodyBytes - 200 * 1000)
            break;
        text = next;
    }
    const QByteArray body = QByteArray::fromStdString(text);
    // A plain counter, printed beside the times as it stands, shows how large a body the growth
    // loop settled on.
    state.counters["bytes"] = double(body.size());
    for (auto _ : state) {
        // The view borrows the body's bytes without a copy and carries their length. All three
        // steps run in each iteration whatever this check returns, so the reported time is their
        // sum.
        const auto problem = gs::jsonShapeProblem(std::string_view(body.constData(), std::size_t(body.size())));
        benchmark::DoNotOptimize(problem);
        const QString logged = gs::cutForLog(gs::maskBodyText(QString::fromUtf8(body)), body);
        benchmark::DoNotOptimize(logged);
        auto message = gs::RabbitMessage::fromBody(body);
        benchmark::DoNotOptimize(message);
    }
}

// The model alone, from an already parsed document.
void BM_DecodeJson(benchmark::State &state)
{
    // The tree is parsed once outside the timing and reused, so the gap between this figure and
    // BM_DecodeTextTree is roughly the cost of building and freeing the tree.
    const auto json = nlohmann::ordered_json::parse(orderText());
    for (auto _ : state) {
        auto context = gs::AppContext::fromJson(json);
        benchmark::DoNotOptimize(context);
    }
}

void BM_EncodeText(benchmark::State &state)
{
    const auto context = gs::AppContext::fromJson(nlohmann::ordered_json::parse(orderText()));
    for (auto _ : state) {
        // Two costs are timed together: building the JSON tree from the model and writing that
        // tree out as text.
        auto text = context.toJson().dump();
        benchmark::DoNotOptimize(text);
    }
}

void BM_TotalPrice(benchmark::State &state)
{
    const auto context = gs::AppContext::fromJson(nlohmann::ordered_json::parse(orderText()));
    for (auto _ : state) {
        // The order is dereferenced without a check, which relies on largeOrderText including an
        // "order" object. Keep that key if the fixture changes.
        auto total = context.order->getTotalPrice();
        benchmark::DoNotOptimize(total);
    }
}

} // namespace

// Each benchmark is run five times and only the aggregates, such as mean, median and deviation,
// are printed, not the single runs.
BENCHMARK(BM_DecodeText)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeTextTree)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseText)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseTree)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeParsedText)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeMessage)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
// One pass here handles megabytes, hence milliseconds and three repetitions where the others use
// microseconds and five.
BENCHMARK(BM_DoorLargestBody)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeJson)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_EncodeText)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TotalPrice)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The generated main handles the library's own flags, such as --benchmark_filter, and creates no
// Qt application object.
BENCHMARK_MAIN();
