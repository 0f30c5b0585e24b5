#pragma once

#include <QString>

namespace gs {

// Operator-facing texts of the request pipeline. They are looked up through
// the registered text provider (brand overrides) and fall back to the
// built-in texts.
struct RequestTexts {
    static QString errorConnection();
    static QString errorUnknown();
    static QString authErrorTitle();
    static QString alertRepeat();
};

} // namespace gs
