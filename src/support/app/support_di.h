#pragma once

#include "../logger/logger_setup.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <functional>

namespace gs {

class ErrorReporter;

// The registered error reporter once something made it; none before, as
// leaving a breadcrumb is no reason to make one.
std::function<ErrorReporter *()> madeErrorReporter();

// Registers the support library's services, then sets up the logger with
// file logging off and `additionalListLogOutput` as the extra outputs.
QCoro::Task<void> setupSupportDI(LogOutputs additionalListLogOutput = {});

struct AppSupport {
    static QColor color_flushbar_message;
    static QColor color_flushbar_error;
    // Loads the preferences store.
    static QCoro::Task<void> init();
};

} // namespace gs
