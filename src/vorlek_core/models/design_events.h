#pragma once

namespace gs {

// Posted on the event bus whenever the active design changed (a new build
// configuration, a preset or theme chosen on the debug screen).
struct EventDesignUpdate {};

} // namespace gs
