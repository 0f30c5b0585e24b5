#pragma once

#include <QString>

namespace gs {

// Operator-facing texts of the request pipeline, looked up like every other
// text key: the brand's override, the translation table, the built-in text.
struct RequestTexts {
    static QString errorConnection();
    static QString errorUnknown();
    static QString authErrorTitle();
    static QString alertRepeat();
};

} // namespace gs
