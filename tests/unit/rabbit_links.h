#pragma once

// Hands a listening service the current context, the health counters and the
// error reporter a test registered, the way the application's composition does.

#include "composition.h"

namespace gs::test {

inline ServiceRabbit::Links registryLinks(ServiceRabbit::Links links)
{
    return withRegistryOutlets(std::move(links));
}

} // namespace gs::test
