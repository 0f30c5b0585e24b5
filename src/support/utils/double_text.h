#pragma once

#include <QString>

namespace gs {

// The shortest text that reads back to the same double, with a decimal point
// even for whole numbers: 1920.0, 1.875, 1e+21.
QString doubleText(double value);

} // namespace gs
