#pragma once

#include "../logger/logger_setup.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <exception>
#include <functional>

namespace gs {

class ErrorReporter;

// The registered error reporter once something made it; none before, as
// leaving a breadcrumb is no reason to make one.
std::function<ErrorReporter *()> madeErrorReporter();

// Where the support services report what they found wrong and got over (a
// damaged key file of the protected store). The store is first read while
// start-up loads the stored records, before it switches the error reporter
// on: until AppSupport::sendHeldReports, reports wait (a few at most).
std::function<void(const std::exception_ptr &)> supportReports();

// Registers the support library's services, then sets up the logger with
// file logging off and `additionalListLogOutput` as the extra outputs.
QCoro::Task<void> setupSupportDI(LogOutputs additionalListLogOutput = {});

struct AppSupport {
    static QColor color_flushbar_message;
    static QColor color_flushbar_error;
    // Loads the preferences store.
    static QCoro::Task<void> init();
    // Hands the reports that waited to the error reporter, now set up (on or
    // off); later ones go to it at once.
    static void sendHeldReports();
};

} // namespace gs
