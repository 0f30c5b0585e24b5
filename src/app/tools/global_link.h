#pragma once

#include <QString>

namespace gs {

// Makes a possibly relative image link absolute against `base` ("https://" +
// host): links starting with "http" (any case) and empty links stay as they
// are; "base/" + "/link" does not double the slash; "///" becomes "//".
QString useGlobalLinkIfNeed(const QString &link, const QString &base);

} // namespace gs
