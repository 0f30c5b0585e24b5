#include "registry.h"

#include <cstdlib>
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
    // Destroy outside the map: a destructor may look something up.
    auto old = std::move(m_entries);
    m_entries.clear();
    old.clear();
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
