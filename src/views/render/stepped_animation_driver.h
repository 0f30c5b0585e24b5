#pragma once

#include <QAnimationDriver>
#include <QString>

class QQuickItem;
class QQuickWindow;

namespace gs {

// Animations advance only when told, so a picture shows every view at the
// same moment of its animations on any machine and under any load. Drawing
// a picture (a named state, a walkthrough step) is: make the state, settle,
// wait for the pictures, grab the window.
class SteppedAnimationDriver : public QAnimationDriver {
public:
    // One step of animation time.
    static constexpr int kStepMs = 20;
    // Long enough for every fade-in (the progress overlay's 500 ms is the
    // longest); a whole number of the preloader's turns, so it stands upright.
    static constexpr int kSettleSteps = 50;

    void step(qint64 ms = kStepMs)
    {
        m_elapsed += ms;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

    // `steps` steps, each after the events that came meanwhile (a loader
    // finishing, a model reset); `atStep` runs after the step it names.
    template <typename F>
    void settle(int steps, F &&atStep)
    {
        for (int i = 0; i < steps; ++i) {
            processEvents();
            step();
            atStep(i);
        }
    }
    void settle(int steps = kSettleSteps)
    {
        settle(steps, [](int) {});
    }

protected:
    // Qt reads elapsed() as the time since the driver was started, and
    // starts it afresh whenever animations begin after a pause. A count
    // carried over from the last picture would make every animation and
    // timer that starts now look that much overdue: a notification meant
    // to stay seven seconds would be gone before its picture is taken.
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    static void processEvents();
    qint64 m_elapsed = 0;
};

// Whether a picture of the window is still being read.
bool picturesLoading(QQuickWindow *window);

// Pictures are read on a thread of their own: waits for them (a few seconds
// at most; a picture that never comes is drawn as it stands).
void waitForPictures(QQuickWindow *window);

// Views made by loaders are found through the item tree, not the object tree.
QQuickItem *itemNamed(QQuickItem *item, const QString &name);

// The texts drawn cut short (elided or past their line limit) among the
// items shown under `item`, as the guest would read them.
QStringList truncatedTexts(QQuickItem *item);

} // namespace gs
