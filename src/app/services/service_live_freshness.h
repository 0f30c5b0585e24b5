#pragma once

#include "utils/clock.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace gs {

class ServiceConnectionHealth;
class UtilsTimer;

// Whether what the guest sees may be out of date. The screen turns stale
// when the live link has been down for longer than a grace: down from the
// moment the listener knows (connection lost, heartbeats missed, consumer
// ended, a set-up failed) until it consumes again. A stale screen is current
// again only once the link consumes and a context arrived after that (the
// catch-up request's answer or a newer broker message): a consumer alone
// says nothing about what the POS published meanwhile. A link back within
// the grace never turns the screen stale, whenever its catch-up comes.
class ServiceLiveFreshness : public QObject {
    Q_OBJECT

public:
    static constexpr Millis kGrace{5000};

    struct Links {
        // Counts stale periods and their length for the health summary.
        std::function<ServiceConnectionHealth *()> health{};
        // A trail entry for the error reports.
        std::function<void(const QString &message)> breadcrumb{};
    };

    explicit ServiceLiveFreshness(Links links);
    ~ServiceLiveFreshness() override;

    // The listener lost its consumer, or failed to set one up.
    void linkDown();
    // The listener consumes.
    void linkConsuming();
    // A context was applied to the screen, from any source.
    void contextApplied();

    bool stale() const { return m_stale; }
    // A still picture of a stale screen (the gallery): stale or current at
    // once, with no outage behind it, told like a change but neither logged
    // nor counted.
    void showForPicture(bool stale);

Q_SIGNALS:
    void staleChanged();

private:
    void graceOver();
    void becomeCurrent();

    Links m_links;
    // Set from the first failure until the link consumes again.
    std::optional<SystemTime> m_downSince;
    bool m_consuming = false;
    bool m_stale = false;
    std::shared_ptr<UtilsTimer> m_grace;
};

} // namespace gs
