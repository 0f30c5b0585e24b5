/*
 * Keeps the entries behind the shared overlay: show() hands out a fresh key, and hide() or
 * cancel() uses a key to remove its entry after the delay.
 */
#include "tools_progress_indicator.h"

#include "async.h"
#include "utils/clock.h"

#include <algorithm>

namespace gs {

QString ToolsProgressIndicator::show(bool isCancelable, std::function<void()> onCancel)
{
    DialogParams params{std::move(onCancel), isCancelable, QStringLiteral("progress-%1").arg(m_next++)};
    const QString key = params.key;
    m_entries.push_back(std::move(params));
    Q_EMIT entriesChanged();
    return key;
}

QCoro::Task<void> ToolsProgressIndicator::hide(QString key)
{
    // A short delay keeps the overlay from flickering between back-to-back steps.
    co_await delay(Millis(kHideDelayMs));
    const auto before = m_entries.size();
    std::erase_if(m_entries, [&key](const DialogParams &p) { return p.key == key; });
    // An unknown key or a second hide() of the same one changes nothing, so no signal is sent.
    if (m_entries.size() != before)
        Q_EMIT entriesChanged();
}

bool ToolsProgressIndicator::isCancelable() const
{
    return !m_entries.empty() && m_entries.front().isCancelable;
}

void ToolsProgressIndicator::cancel()
{
    if (!isCancelable())
        return;
    // Copied because the cancel action may add or remove entries, which would invalidate a
    // reference into the vector.
    const DialogParams oldest = m_entries.front();
    detach(hide(oldest.key));
    if (oldest.onCancel)
        oldest.onCancel();
}

} // namespace gs
