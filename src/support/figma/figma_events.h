#pragma once

namespace gs {

// Posted on the event bus when the mock-up tool's switch or frame changes.
struct EventFigmaUpdate {};

} // namespace gs
