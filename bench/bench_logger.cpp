// Cost of one log call as the running display makes it: history, log file
// and console. The file write happens on the writer thread, so the caller
// pays only for formatting and queueing.
#include "logger/limited_file_output.h"
#include "logger/logger.h"
#include "logger/logger_setup.h"
#include "registry.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

struct ServiceRabbit {
    void onMessage(int i) { logI(QStringLiteral("Применяем app context %1").arg(i)); }
};

void BM_LogCallWithFileOutput(benchmark::State &state)
{
    QTemporaryDir dir;
    gs::setLogFilePathOverride(dir.filePath(QStringLiteral("app_logs.txt")));
    gs::registerLogger(true);
    ServiceRabbit rabbit;
    int i = 0;
    for (auto _ : state)
        rabbit.onMessage(i++);
    gs::registry().get<gs::LimitedFileOutput>().flush();
    gs::registry().reset();
    gs::setLogFilePathOverride(std::nullopt);
}
BENCHMARK(BM_LogCallWithFileOutput)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The console output goes to /dev/null here: we measure the call, not the terminal.
    std::freopen("/dev/null", "w", stderr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
