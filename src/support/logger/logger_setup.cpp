/*
 * Wires the logger and its outputs into the registry and rebuilds that wiring when file logging is
 * switched. The history, the file and the logger are registered as factories, so each is built on
 * first request. A switch saves the history and the additional outputs, drops the old services,
 * registers new ones and replays the history into them.
 */
#include "logger_setup.h"

#include "../registry.h"
#include "../utils/clock.h"
#include "limited_console_output.h"
#include "limited_file_output.h"
#include "logger.h"

namespace gs {

namespace {

// The additional outputs handed over at set-up, kept for later rebuilds.
struct AdditionalLogOutputs {
    LogOutputs outputs;
};

std::optional<QString> &pathOverride()
{
    static std::optional<QString> path;
    return path;
}

} // namespace

void setLogFilePathOverride(std::optional<QString> path)
{
    pathOverride() = std::move(path);
}

void registerLogger(bool saveToFile, std::optional<int> maxLineLength, std::optional<int> maxRows,
                    std::optional<double> trimFraction, LogOutputs additionalListLogOutput)
{
    auto &r = registry();
    // Copied before the logger's factory below moves the same list away; updateLogger reads this
    // copy back.
    r.registerSingleton<AdditionalLogOutputs>(
        std::make_shared<AdditionalLogOutputs>(AdditionalLogOutputs{additionalListLogOutput}));
    r.registerLazySingleton<LimitedConsoleOutput>([] { return std::make_shared<LimitedConsoleOutput>(); });
    if (saveToFile) {
        // The path override is read when the file output is built, so one set after registration
        // but before the first request still counts.
        r.registerLazySingleton<LimitedFileOutput>([=] {
            return std::make_shared<LimitedFileOutput>(maxLineLength, maxRows, trimFraction, pathOverride());
        });
    } else {
        r.unregister<LimitedFileOutput>();
    }
    r.registerLazySingleton<Logger>([saveToFile, extra = std::move(additionalListLogOutput)] {
        auto &reg = registry();
        LogOutputs core{reg.getShared<LimitedConsoleOutput>()};
        if (saveToFile)
            core.push_back(reg.getShared<LimitedFileOutput>());
        // GS_LOG_QUIET keeps the console silent (fuzzing, benchmarks).
        LogOutputs others;
        if (!qEnvironmentVariableIsSet("GS_LOG_QUIET"))
            others.push_back(std::make_shared<StderrOutput>());
        others.insert(others.end(), extra.begin(), extra.end());
        return std::make_shared<Logger>(std::move(core), std::move(others));
    });
}

QCoro::Task<void> updateLogger(bool saveToFile)
{
    auto &r = registry();
    // The file output's registration, built or not, tells whether file logging is on.
    if (r.isRegistered<LimitedFileOutput>() == saveToFile)
        co_return;

    // Copied out first, because the output holding it is unregistered below.
    QStringList history;
    if (r.isRegistered<LimitedConsoleOutput>()) {
        for (const OutputEvent &event : r.get<LimitedConsoleOutput>().getCash())
            history << event.lines.join(QLatin1Char('\n'));
    }
    LogOutputs kept;
    if (r.isRegistered<AdditionalLogOutputs>())
        kept = r.get<AdditionalLogOutputs>().outputs;

    r.unregister<Logger>();
    r.unregister<LimitedFileOutput>();
    r.unregister<LimitedConsoleOutput>();
    registerLogger(saveToFile, LimitedFileOutput::kDefaultMaxLineLength, LimitedFileOutput::kDefaultMaxRows,
                   LimitedFileOutput::kDefaultTrimFraction, std::move(kept));

    for (const QString &text : history) {
        // A history of 200 lines takes at least two seconds to replay, and lines logged meanwhile
        // land among the replayed ones.
        co_await delay(Millis(10));
        try {
            logger().replay(text);
        } catch (...) {
        }
    }
}

} // namespace gs
