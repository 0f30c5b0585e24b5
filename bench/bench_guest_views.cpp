// What a hostile context costs the home screen's builders: the order view
// of a 20,000-line order (rows only for its newest lines, the sum and total
// over all), the greeting panel for a greeting of a million characters (cut
// to its bound, then measured), and the ink line height of texts of growing
// length unbounded, to show the measure grows with the text, not faster:
// wrapped words, and two long lines over each other.

#include "composition.h"
#include "home/greeting_view.h"
#include "home/order_view.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "vorlek_core/tools/design_font.h"
#include "vorlek_core/tools/text_ink.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

const gs::DesignSnapshot &design()
{
    static const gs::ServiceVorlekDesign service(gs::designLinks());
    static const gs::DesignSnapshot snapshot = gs::DesignSnapshot::of(service);
    return snapshot;
}

gs::Order orderOfLines(int lines)
{
    gs::Order order;
    for (int i = 0; i < lines; ++i) {
        gs::OrderItem item;
        item.primary.name = QStringLiteral("Блюдо номер %1 [заметка]").arg(i + 1);
        item.primary.quantity = gs::Decimal(1 + i % 3);
        item.primary.cost = gs::Decimal::parse(QStringLiteral("249.90"));
        item.modifiers.push_back(gs::ModifierItem{QStringLiteral("Соус"), gs::Decimal(1), gs::Decimal(35), gs::Decimal(35)});
        order.orderItems.push_back(std::move(item));
    }
    return order;
}

void BM_OrderView20000(benchmark::State &state)
{
    const gs::Order order = orderOfLines(20000);
    for (auto _ : state) {
        auto view = gs::OrderView::build(design(), order, gs::RoundingRule::down);
        benchmark::DoNotOptimize(view);
    }
}

// The panel's builder and then what the designed text asks of the text it
// is handed: its ink line height at the panel's width. The designed height
// asked with changes each time, so no answer is taken from the memo (it
// keys on the height's text).
void BM_GreetingMillion(benchmark::State &state)
{
    gs::AppContext context;
    context.greetingText = QString(1000000, QChar(0x0411));
    context.orderOpened = true;
    const gs::GreetingChoice text{false, true, false};
    int turn = 0;
    for (auto _ : state) {
        const gs::GreetingPanelView view = gs::GreetingPanelView::build(design(), &context, text, {}, QColor(Qt::white));
        const double height = gs::inkLineHeight(gs::fontOf(view.textStyle.style), view.text, 460, 1 + turn++ % 100000);
        benchmark::DoNotOptimize(height);
    }
}

// The measure alone on an unbounded text of words, `range(0)` characters,
// past the memo as above.
void BM_InkLineHeight(benchmark::State &state)
{
    QString text;
    while (text.size() < state.range(0))
        text += QStringLiteral("ЙОЖИК ЁЛКА ");
    text.truncate(state.range(0));
    QFont font = gs::fontOf(design().scaledStyle("name"));
    int turn = 0;
    for (auto _ : state) {
        const double height = gs::inkLineHeight(font, text, 460, 1 + turn++ % 100000);
        benchmark::DoNotOptimize(height);
    }
    state.SetComplexityN(state.range(0));
}

// Two unwrapped lines of `range(0)` glyphs each, one over the other, as a
// text that does not wrap is measured: every glyph of the lower line stands
// under some of the upper one.
void BM_InkTwoLongLines(benchmark::State &state)
{
    const QString line(state.range(0), QChar(0x0419));
    const QString text = line + QLatin1Char('\n') + line;
    QFont font = gs::fontOf(design().scaledStyle("name"));
    int turn = 0;
    for (auto _ : state) {
        const double height = gs::inkLineHeight(font, text, 1e6, 1 + turn++ % 100000, QTextOption::NoWrap);
        benchmark::DoNotOptimize(height);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_OrderView20000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GreetingMillion)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_InkLineHeight)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_InkTwoLongLines)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();

int main(int argc, char **argv)
{
    // Fonts are measured through the GUI's font database.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
