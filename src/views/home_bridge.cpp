#include "home_bridge.h"

#include "bridge_services.h"
#include "frame_hooks.h"
#include "async.h"
#include "design_looks.h"
#include "home/screen_home_model.h"
#include "services/log_file_preference.h"
#include "services/service_display_scale.h"
#include "tools/money.h"
#include "registry.h"

#include <QPointer>
#include <QQuickWindow>

namespace gs {

HomeBridge::HomeBridge(std::shared_ptr<ScreenHomeModel> model, QObject *parent) : QObject(parent), m_model(std::move(model))
{
    connect(m_model.get(), &ScreenHomeModel::changed, this, &HomeBridge::changed);
    connect(m_model.get(), &ScreenHomeModel::serviceControlsChanged, this, &HomeBridge::serviceControlsChanged);
}

HomeBridge::~HomeBridge()
{
    m_model->onDispose();
}

HomeBridge *HomeBridge::create(QQmlEngine *, QJSEngine *)
{
    if (!requireService<ScreenHomeModel>("Home", "ScreenHomeModel"))
        return nullptr;
    return new HomeBridge(registry().getShared<ScreenHomeModel>());
}

bool HomeBridge::serviceControls() const
{
    return m_model->serviceControls();
}

void HomeBridge::firstShown(QQuickWindow *window)
{
    if (m_model->isShown())
        return;
    m_model->firstShown();
    if (!window) {
        checkConfig();
        detach(followLogFilePreference());
        return;
    }
    afterNextFrame(window, this, [this] {
        checkConfig();
        // File logging follows its stored preference from the first frame on.
        detach(followLogFilePreference());
    });
}

void HomeBridge::checkConfig()
{
    detach(m_model->checkConfig());
}

void HomeBridge::onDoubleTap()
{
    m_model->onDoubleTap();
}

namespace {

QVariant look(const StyledText &text)
{
    return QVariant::fromValue(TextLook::of(text.style, text.color));
}

QVariant look(const TextStyle &style, const QColor &color)
{
    return QVariant::fromValue(TextLook::of(style, color));
}

} // namespace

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

QVariantMap HomeBridge::looks() const
{
    const OrderLook &l = m_model->order().look;
    const HomeLook &h = m_model->homeLook();
    return QVariantMap{
        {QStringLiteral("leftPanel"), h.leftPanel},
        {QStringLiteral("background"), h.background},
        {QStringLiteral("statusBar"), h.statusBar},
        {QStringLiteral("titleFill"), l.titleFill},
        {QStringLiteral("title"), look(l.title)},
        {QStringLiteral("serviceIcon"), l.serviceIcon},
        {QStringLiteral("divider"), l.divider},
        {QStringLiteral("productName"), look(l.productName)},
        {QStringLiteral("productNumber"), look(l.productNumber)},
        {QStringLiteral("modifiersHeader"), look(l.modifiersHeader)},
        {QStringLiteral("modifiersRule"), l.modifiersRule},
        {QStringLiteral("modifiersRuleThickness"), l.modifiersRuleThickness},
        {QStringLiteral("modifierName"), look(l.modifierName)},
        {QStringLiteral("modifierNumber"), look(l.modifierNumber)},
        // The modifier price's colour comes with each row.
        {QStringLiteral("modifierPrice"), look(l.modifierNumber.style, l.modifierPrice)},
        {QStringLiteral("modifiersTitle"), m_model->order().modifiersTitle},
    };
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
    return width > 0 ? width : scale::w(70);
}

QVariantMap HomeBridge::loyalty() const
{
    const OrderLoyaltyView &v = m_model->order().loyalty;
    const OrderLook &l = m_model->order().look;
    return QVariantMap{
        {QStringLiteral("shown"), v.shown},
        {QStringLiteral("pointsShown"), v.pointsShown},
        {QStringLiteral("promotionsLabel"), v.promotionsLabel},
        {QStringLiteral("promotionsCount"), v.promotionsCount},
        {QStringLiteral("promotionsFill"), v.promotionsFill},
        {QStringLiteral("promotionsLabelStyle"), look(l.loyaltyLabel, v.promotionsText)},
        {QStringLiteral("promotionsCountStyle"), look(l.loyaltyBig, v.promotionsText)},
        {QStringLiteral("pointsLabel"), v.pointsLabel},
        {QStringLiteral("pointsValue"), v.pointsValue},
        {QStringLiteral("pointsPrefix"), v.pointsPrefix},
        {QStringLiteral("pointsSeparator"), v.pointsSeparator},
        {QStringLiteral("pointsFill"), v.pointsFill},
        {QStringLiteral("pointsLabelStyle"), look(l.loyaltyLabel, v.pointsText)},
        {QStringLiteral("pointsCountStyle"), look(l.loyaltyBig, v.pointsText)},
    };
}

QVariantMap HomeBridge::summary() const
{
    const OrderSummaryView &s = m_model->order().summary;
    return QVariantMap{
        {QStringLiteral("costLabel"), s.costLabel},
        {QStringLiteral("discountLabel"), s.discountLabel},
        {QStringLiteral("pointsLabel"), s.pointsLabel},
        {QStringLiteral("totalLabel"), s.totalLabel},
        {QStringLiteral("costText"), s.costText},
        {QStringLiteral("pointsText"), s.pointsText},
        {QStringLiteral("discountValue"), s.discountValue},
        {QStringLiteral("discountPrefix"), s.discountPrefix},
        {QStringLiteral("discountPrecision"), s.discountPrecision},
        {QStringLiteral("discountSeparator"), s.discountSeparator},
        {QStringLiteral("totalValue"), s.totalValue},
        {QStringLiteral("totalPrecision"), s.totalPrecision},
        {QStringLiteral("totalSeparator"), s.totalSeparator},
        {QStringLiteral("totalSuffix"), s.totalSuffix},
        {QStringLiteral("labelStyle"), look(s.textStyle, s.labelColor)},
        {QStringLiteral("costStyle"), look(s.textStyle, s.costColor)},
        {QStringLiteral("discountStyle"), look(s.textStyle, s.discountColor)},
        {QStringLiteral("discountCurrencyStyle"), look(s.textStyle, s.discountCurrencyColor)},
        {QStringLiteral("pointsStyle"), look(s.textStyle, s.pointsColor)},
        {QStringLiteral("dividerColor"), s.dividerColor},
        {QStringLiteral("totalLabelStyle"), look(s.totalLabelStyle)},
        {QStringLiteral("totalStyle"), look(s.totalStyle)},
    };
}

QVariantMap HomeBridge::clientCard() const
{
    const ClientCardView &c = m_model->identity().client;
    const ProfileImageView &p = c.profile;
    return QVariantMap{
        {QStringLiteral("shown"), c.shown},
        {QStringLiteral("height"), c.height},
        {QStringLiteral("fill"), c.fill},
        {QStringLiteral("greeting"), c.greeting},
        {QStringLiteral("name"), c.name},
        {QStringLiteral("pointsShown"), c.pointsShown},
        {QStringLiteral("pointsLabel"), c.pointsLabel},
        {QStringLiteral("points"), c.points},
        {QStringLiteral("message"), c.message},
        {QStringLiteral("greetingStyle"), look(c.greetingStyle)},
        {QStringLiteral("nameStyle"), look(c.nameStyle)},
        {QStringLiteral("pointsLabelStyle"), look(c.pointsLabelStyle)},
        {QStringLiteral("pointsStyle"), look(c.pointsStyle)},
        {QStringLiteral("messageStyle"), look(c.messageStyle)},
        {QStringLiteral("photoUrl"), p.url},
        {QStringLiteral("placeholderSource"), p.placeholderSource},
        {QStringLiteral("placeholderSvg"), p.placeholderSvg},
        // Transparent: the placeholder keeps its own colours.
        {QStringLiteral("placeholderTint"), p.placeholderTint.isValid() ? p.placeholderTint : QColor(Qt::transparent)},
        {QStringLiteral("placeholderFill"), p.placeholderFill},
    };
}

QVariantMap HomeBridge::anonymCard() const
{
    const AnonymCardView &a = m_model->identity().anonym;
    QVariantList runs;
    for (const TextRun &run : a.runs)
        runs << QVariantMap{{QStringLiteral("text"), run.text}, {QStringLiteral("accent"), run.accent}};
    return QVariantMap{
        {QStringLiteral("shown"), a.shown},
        {QStringLiteral("height"), a.height},
        {QStringLiteral("fill"), a.fill},
        {QStringLiteral("greeting"), a.greeting},
        {QStringLiteral("loyaltyText"), a.loyaltyText},
        {QStringLiteral("loyaltyStyledText"), a.loyaltyStyledText},
        {QStringLiteral("runs"), runs},
        {QStringLiteral("accent"), a.accent},
        {QStringLiteral("qrData"), a.qrData},
        {QStringLiteral("qrSize"), a.qrSize},
        {QStringLiteral("greetingStyle"), look(a.greetingStyle)},
        {QStringLiteral("loyaltyStyle"), look(a.loyaltyStyle)},
    };
}

QVariantMap HomeBridge::payment() const
{
    const PaymentView &p = m_model->identity().payment;
    return QVariantMap{
        {QStringLiteral("paid"), p.paid},
        {QStringLiteral("earned"), p.earned},
        {QStringLiteral("title"), p.title},
        {QStringLiteral("message"), p.message},
        {QStringLiteral("pointsNumber"), p.pointsNumber},
        {QStringLiteral("pointsWord"), p.pointsWord},
        {QStringLiteral("gapAfterTitle"), p.gapAfterTitle},
        {QStringLiteral("gapAfterMessage"), p.gapAfterMessage},
        {QStringLiteral("scrim"), p.scrim},
        {QStringLiteral("box"), p.box},
        {QStringLiteral("success"), p.success},
        {QStringLiteral("titleStyle"), look(p.titleStyle)},
        {QStringLiteral("messageStyle"), look(p.messageStyle)},
        {QStringLiteral("pointsNumberStyle"), look(p.pointsNumberStyle)},
    };
}

void HomeBridge::showOnly()
{
    m_model->rebuild();
}

QString HomeBridge::counterText(double value, int precision, const QString &separator, const QString &prefix,
                                const QString &suffix) const
{
    return money::counterText(value, precision, separator, prefix, suffix);
}

} // namespace gs
