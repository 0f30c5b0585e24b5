#pragma once

#include <QObject>

namespace gs {

inline constexpr auto kKeyDebugEnabled = "ServiceVorlekDebug.keyDebugEnabled";

// Whether the developer tools (the bug icon over the screens) are on. The
// answer is off until start-up has run through (`clearForceOff`), then the
// stored switch; the home screen turns the switch off when it is first
// shown, so a display starts without the icon. Views follow
// `debugEnabledChanged`.
class ServiceVorlekDebug : public QObject {
    Q_OBJECT

public:
    bool isDebugEnabled() const;
    void setDebugEnabled(bool value);
    void clearForceOff();

Q_SIGNALS:
    void debugEnabledChanged();

private:
    bool stored() const;

    bool m_forceOff = true;
};

} // namespace gs
