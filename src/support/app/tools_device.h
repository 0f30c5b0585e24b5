#pragma once

namespace gs {

// Platform glue for the window: orientation and system bars. A desktop has
// no orientation sensor or status bar, so these record the request only.
class ToolsDevice {
public:
    void lockScreenLandscape() { m_landscapeLocked = true; }
    void setStatusBarDark() { m_statusBarDark = true; }
    bool isLandscapeLocked() const { return m_landscapeLocked; }
    bool isStatusBarDark() const { return m_statusBarDark; }

private:
    bool m_landscapeLocked = false;
    bool m_statusBarDark = false;
};

} // namespace gs
