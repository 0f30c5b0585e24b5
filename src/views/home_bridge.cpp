/*
 * Carries the home model's decisions to QML. When the model reports a change, the bridge builds
 * each typed value afresh, keeps the ones that differ and sends their signals, then passes
 * `changed` on; the smaller answers are read straight from the model at each call. The stale cue
 * also has a path of its own, so it can move without the rest being rebuilt. The remaining calls
 * go the other way: QML reports the first showing, taps and measured sizes, and gets texts and
 * positions back.
 */
#include "home_bridge.h"

#include "bridge_services.h"
#include "composition.h"
#include "frame_hooks.h"
#include "async.h"
#include "design_looks.h"
#include "home/identity_view.h"
#include "home/order_view.h"
#include "home/screen_home_model.h"
#include "services/log_file_preference.h"
#include "services/service_display_scale.h"
#include "tools/money.h"
#include "tools/tools_storage.h"
#include "registry.h"

#include <QPointer>
#include <QQuickWindow>

namespace gs {

HomeBridge::HomeBridge(std::shared_ptr<ScreenHomeModel> model, Links links, QObject *parent)
    : QObject(parent), m_model(std::move(model)), m_links(std::move(links))
{
    // Fills the values before anyone can read them; nothing is connected to this object's signals
    // yet, so the ones sent here reach no one.
    refresh();
    connect(m_model.get(), &ScreenHomeModel::changed, this, [this] {
        // Comes before `changed`, so a handler of that signal already reads the new typed values.
        refresh();
        Q_EMIT changed();
    });
    connect(m_model.get(), &ScreenHomeModel::serviceControlsChanged, this, &HomeBridge::serviceControlsChanged);
    connect(m_model.get(), &ScreenHomeModel::staleCueChanged, this, &HomeBridge::refreshStaleCue);
}

// Parts are replaced and told one after another, so a handler of `looksChanged` that reads
// `summary` still gets the one from before this refresh.
void HomeBridge::refresh()
{
    const OrderView &order = m_model->order();
    const IdentityView &identity = m_model->identity();
    if (replaced(m_looks, HomeLooksValue::of(order, m_model->homeLook())))
        Q_EMIT looksChanged();
    if (replaced(m_loyalty, LoyaltyValue::of(order)))
        Q_EMIT loyaltyChanged();
    if (replaced(m_summary, SummaryValue::of(order)))
        Q_EMIT summaryChanged();
    if (replaced(m_clientCard, ClientCardValue::of(identity.client)))
        Q_EMIT clientCardChanged();
    if (replaced(m_anonymCard, AnonymCardValue::of(identity.anonym)))
        Q_EMIT anonymCardChanged();
    if (replaced(m_payment, PaymentValue::of(identity.payment)))
        Q_EMIT paymentChanged();
    if (replaced(m_greeting, GreetingValue::of(m_model->greeting())))
        Q_EMIT greetingChanged();
    refreshStaleCue();
}

void HomeBridge::refreshStaleCue()
{
    if (replaced(m_staleCue, StaleCueValue::of(m_model->staleCue())))
        Q_EMIT staleCueChanged();
}

HomeBridge::~HomeBridge()
{
    // The model is shared and may outlive the bridge. Connections end only in QObject's
    // destructor, after this body, so a signal sent from here still finds the members alive.
    m_model->onDispose();
}

HomeBridge *HomeBridge::create(QQmlEngine *, QJSEngine *)
{
    if (!requireService<ScreenHomeModel>("Home", "ScreenHomeModel"))
        return nullptr;
    return new HomeBridge(registry().getShared<ScreenHomeModel>(),
                          Links{.storage = storageLink(), .scale = []() -> const ServiceDisplayScale & { return registry().get<ServiceDisplayScale>(); }});
}

bool HomeBridge::serviceControls() const
{
    return m_model->serviceControls();
}

void HomeBridge::firstShown(QQuickWindow *window)
{
    // A repeated call ends here, so the configuration check and the log preference are not started
    // twice.
    if (m_model->isShown())
        return;
    m_model->firstShown();
    // Without a window there is no frame to wait for, so both steps run at once. With one, the
    // bridge is the context, and the wait ends with it.
    if (!window) {
        checkConfig();
        followStoredLogFilePreference();
        return;
    }
    afterNextFrame(window, this, [this] {
        checkConfig();
        // File logging follows its stored preference from the first frame on.
        followStoredLogFilePreference();
    });
}

void HomeBridge::followStoredLogFilePreference()
{
    detach(followLogFilePreference(m_links.storage ? m_links.storage() : nullptr));
}

void HomeBridge::checkConfig()
{
    detach(m_model->checkConfig());
}

void HomeBridge::onDoubleTap()
{
    m_model->onDoubleTap();
}


bool HomeBridge::idle() const
{
    return m_model->choice().mode == HomeChoice::Mode::idle;
}

bool HomeBridge::client() const
{
    return m_model->choice().client;
}

bool HomeBridge::promoBar() const
{
    return m_model->choice().promoBar;
}

bool HomeBridge::paying() const
{
    return m_model->choice().paying;
}

int HomeBridge::leftFlex() const
{
    return m_model->panelFlex().left;
}

int HomeBridge::rightFlex() const
{
    return m_model->panelFlex().right;
}

QString HomeBridge::orderTitle() const
{
    return m_model->order().title;
}

QAbstractItemModel *HomeBridge::orderRows() const
{
    return m_model->orderRows();
}

QString HomeBridge::currencySuffix() const
{
    return money::suffix();
}

double HomeBridge::priceWidth() const
{
    const double width = m_model->order().priceWidth;
    // The scale is asked for only when the order gives no positive width: 0 falls back to 70
    // scaled, 82.5 is returned as it is. Unlike `storage`, `scale` is called without a check, so
    // the links must hold it.
    return width > 0 ? width : m_links.scale().scaleW(70);
}

void HomeBridge::showOnly()
{
    // A still picture: its lines are drawn as they stand, none as arriving.
    m_model->setMarksArrivals(false);
    // Must follow the switch above, so that the rows are rebuilt with arrival marks already off.
    m_model->rebuild();
}

QString HomeBridge::counterText(double value, int precision, const QString &separator, const QString &prefix,
                                const QString &suffix) const
{
    return money::counterText(value, precision, separator, prefix, suffix);
}

ClientRowValue HomeBridge::clientRow(double rowWidth, double nameRoom, double nameWidth, double pointsWidth, double pointsMinimum,
                                     double between) const
{
    const ClientRowLayout row = clientRowLayout(rowWidth, nameRoom, nameWidth, pointsWidth, pointsMinimum, between);
    return ClientRowValue{row.pointsBelow, row.pointsWidth};
}

double HomeBridge::orderScrollTarget(const QList<double> &heads, const QList<double> &rows, double contentHeight,
                                     double viewport, double margin) const
{
    std::vector<OrderTextRow> textRows;
    textRows.reserve(rows.size() / 2);
    // Takes the flat list in pairs: 0, 20, 20, 45 becomes the rows 0–20 and 20–45. A last value
    // without a partner is left out, and an empty list gives no rows.
    for (qsizetype i = 0; i + 1 < rows.size(); i += 2)
        textRows.push_back(OrderTextRow{rows[i], rows[i + 1]});
    // The `gs::` is needed: the method's own name hides the free function inside the class.
    return gs::orderScrollTarget({heads.begin(), heads.end()}, textRows, contentHeight, viewport, margin);
}

QString HomeBridge::orderMoreAbove(const QVariantList &heads, double contentY) const
{
    // A list held in a QML property arrives as variants.
    std::vector<double> tops;
    tops.reserve(heads.size());
    // An entry that is no number becomes 0 and counts as a head at the top.
    for (const QVariant &head : heads)
        tops.push_back(head.toDouble());
    return m_model->order().moreAboveText(tops, contentY);
}

} // namespace gs
