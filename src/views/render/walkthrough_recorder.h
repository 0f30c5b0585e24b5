#pragma once

#include "stepped_animation_driver.h"
#include "tools/tools_event_bus.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QQuickWindow;

namespace gs {

// The display's own record of a cashier's walkthrough: for every order
// context it applies, once the context is on screen with its animations run
// to their end and its pictures loaded, a PNG of the window ("NNN.png",
// numbered from 001 in the order applied) and what the guest sees
// ("NNN.json": the mode and the texts of the key items). Animations advance
// only for these pictures and carousels hold still, so a picture does not
// depend on how long the cashier took. The cue that the screen may be out
// of date appearing or leaving is a step too. Files appear whole: the
// picture first, then its description, each renamed into place.
class WalkthroughRecorder : public QObject {
    Q_OBJECT

public:
    // The counters of the order summary run to their end (2 s), and every
    // fade-in with them; whole turns of the preloader (1 s), so it stands
    // upright.
    static constexpr int kSettleSteps = 150;
    // Pictures that a settled view asked for only then (a loader's) get
    // their fade-in too, up to this many times.
    static constexpr int kSettleRounds = 3;

    // Installs the stepped animation driver, before any view is made.
    explicit WalkthroughRecorder(QString folder);
    ~WalkthroughRecorder() override;

    // Records from now on, in `window`, each context `bus` announces and
    // each change of the screen's freshness; the context already on screen
    // first when `contextShown`.
    void start(QQuickWindow *window, ToolsEventBus &bus, bool contextShown);
    // Ends the subscription while the event bus still exists.
    void stop();

    int recorded() const { return m_recorded; }

    // "idle", "order" or "payment", by what is visible in `window`.
    static QString modeOf(QQuickWindow *window);
    // The mode, and the rendered texts of the key items that are visible:
    // the order title, the number of order lines, the total, the client's
    // name and points, the summary's points line, the payment's title and
    // points, the anonymous greeting, the cue that the screen may be out of
    // date; and where each of those texts lies in the window ("frames": x,
    // y, width, height in pixels), so that a picture taken from outside can
    // be read where the display drew them. "stale": whether that cue is
    // visible.
    static QJsonObject describe(QQuickWindow *window);

private:
    void schedule();
    void recordPending();
    bool writeStep(int number);

    QString m_folder;
    SteppedAnimationDriver m_driver;
    QPointer<QQuickWindow> m_window;
    ScopedSubscription m_contextSubscription;
    ScopedSubscription m_freshnessSubscription;
    int m_pending = 0;
    int m_recorded = 0;
    bool m_recording = false;
};

} // namespace gs
