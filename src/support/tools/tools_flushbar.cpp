/*
 * Stores and logs a notification before emitting it with the colour of its kind, so a directly
 * connected listener already finds it in lastText().
 */
#include "tools_flushbar.h"

#include "app/support_di.h"
#include "logger/logger.h"

namespace gs {

void ToolsFlushbar::showError(const QString &text)
{
    m_lastText = text;
    logI(text);
    Q_EMIT shown(text, AppSupport::color_flushbar_error, kDisplayMs);
}

void ToolsFlushbar::showMessage(const QString &text)
{
    m_lastText = text;
    logI(text);
    Q_EMIT shown(text, AppSupport::color_flushbar_message, kDisplayMs);
}

} // namespace gs
