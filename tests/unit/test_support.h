#pragma once

// Shared fixture for unit tests: a clean registry with a virtual clock, the
// support services, and a logger whose history tests can read.

#include "composition.h"
#include "logger/limited_console_output.h"
#include "logger/logger.h"
#include "logger/logger_setup.h"
#include "registry.h"
#include "support/app/support_di.h"
#include "tools/tools_event_bus.h"
#include "tools/tools_storage.h"
#include "utils/clock.h"
#include "utils/utils_timer.h"
#include "error_reporting/error_reporter.h"
#include "tools/navigator.h"
#include "tools/tools_flushbar.h"
#include "tools/tools_progress_indicator.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace gs::test {

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();

    // Registers the clock, timer factory, event bus, a loaded store in a
    // temporary folder and a logger without file output.
    Fixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        auto &r = registry();
        r.reset();
        r.registerSingleton<Clock>(clock);
        registerUtilsTimerFactory();
        r.registerLazySingleton<ToolsEventBus>([] { return std::make_shared<ToolsEventBus>(); });
        const QString folder = dir.path();
        r.registerLazySingleton<ToolsStorage>([folder] { return std::make_shared<ToolsStorage>(folder); });
        r.registerLazySingleton<ToolsFlushbar>([] { return std::make_shared<ToolsFlushbar>(); });
        r.registerLazySingleton<Navigator>([] { return std::make_shared<Navigator>(madeErrorReporter()); });
        r.registerLazySingleton<ToolsProgressIndicator>([] { return std::make_shared<ToolsProgressIndicator>(); });
        r.registerLazySingleton<ErrorReporter>([] { return std::make_shared<ErrorReporter>(); });
        registerLogger(false);
        // Texts read whatever translation and brand the test registers.
        setTextSources(textSources());
    }
    ~Fixture() { registry().reset(); }

    ToolsStorage &storage()
    {
        auto &s = registry().get<ToolsStorage>();
        if (!s.isInitialised())
            QCoro::waitFor(s.init());
        return s;
    }

    // Every message logged so far (without time and level).
    QStringList messages() const
    {
        QStringList out;
        for (const auto &e : registry().get<LimitedConsoleOutput>().getCash())
            out << e.origin.message;
        return out;
    }
    bool logged(const QString &fragment) const { return levelOf(fragment).has_value(); }
    // The level of the first message holding `fragment`.
    std::optional<LogLevel> levelOf(const QString &fragment) const
    {
        for (const auto &e : registry().get<LimitedConsoleOutput>().getCash())
            if (e.origin.message.contains(fragment))
                return e.origin.level;
        return std::nullopt;
    }
};

// A loopback port with nothing listening: connections are refused at once.
inline QString closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    const quint16 port = s.serverPort();
    s.close();
    return QString::number(port);
}

} // namespace gs::test
