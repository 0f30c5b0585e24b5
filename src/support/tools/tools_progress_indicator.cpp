#include "tools_progress_indicator.h"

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
    if (m_entries.size() != before)
        Q_EMIT entriesChanged();
}

bool ToolsProgressIndicator::isCancelable() const
{
    return std::all_of(m_entries.begin(), m_entries.end(), [](const DialogParams &p) { return p.isCancelable; });
}

void ToolsProgressIndicator::cancelAll()
{
    const auto entries = m_entries;
    for (const auto &p : entries) {
        if (p.isCancelable && p.onCancel)
            p.onCancel();
    }
}

} // namespace gs
