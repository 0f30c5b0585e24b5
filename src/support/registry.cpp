#include "registry.h"

#include "async.h"

#include <algorithm>
#include <cstdlib>
#include <vector>
#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace gs {

Registry &Registry::global()
{
    static Registry instance;
    return instance;
}

void Registry::reset()
{
    auto newestFirst = [this]() {
        std::vector<std::pair<std::uint64_t, std::type_index>> order;
        for (const auto &[type, e] : m_entries)
            order.emplace_back(e.created, type);
        std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        return order;
    };
    // Work in flight ends while every service still exists: a cancelled task
    // unwinds through services that may log or count its end.
    for (const auto &[created, type] : newestFirst()) {
        auto it = m_entries.find(type);
        if (created == 0 || it == m_entries.end() || !it->second.dispose)
            continue;
        auto dispose = it->second.dispose;
        try {
            dispose();
        } catch (...) {
            reportUnhandled(std::current_exception());
        }
    }
    // One at a time, newest first, each taken out of the map before it is
    // destroyed: the older services stay reachable from its destructor.
    for (const auto &[created, type] : newestFirst()) {
        auto it = m_entries.find(type);
        if (it == m_entries.end())
            continue;
        Entry gone = std::move(it->second);
        m_entries.erase(it);
    }
    // Whatever a destructor registered on the way out goes too.
    auto rest = std::move(m_entries);
    m_entries.clear();
    rest.clear();
    m_nextCreated = 1;
}

Registry::Entry &Registry::entry(std::type_index type, const QString &name)
{
    auto it = m_entries.find(type);
    if (it == m_entries.end()) {
        QString readable = name;
#if defined(__GNUG__)
        int status = 0;
        if (char *d = abi::__cxa_demangle(name.toLatin1().constData(), nullptr, nullptr, &status)) {
            readable = QString::fromLatin1(d);
            std::free(d);
        }
#endif
        throw ProgrammingError(QStringLiteral("Registry: nothing is registered for %1").arg(readable));
    }
    return it->second;
}

} // namespace gs
