/*
 * Joins an image link to a base address through the core helper, first dropping one leading slash
 * from the link when the base already ends with one.
 */
#include "global_link.h"

#include "vorlek_core/tools/file_tools.h"

namespace gs {

QString useGlobalLinkIfNeed(const QString &link, const QString &base)
{
    if (base.endsWith(QLatin1Char('/')) && link.startsWith(QLatin1Char('/')))
        return vorlek::useGlobalLinkIfNeed(link.mid(1), base);
    return vorlek::useGlobalLinkIfNeed(link, base);
}

} // namespace gs
