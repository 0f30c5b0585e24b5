/*
 * Hands QML the promotion and greeting carousels as the home model decides them, and does the text
 * and card arithmetic their views need. Each change of the model passes through one refresh, which
 * signals only the carousel whose value differs. Picture failures travel the other way, from the
 * view back to the model. Separately, a text size group keeps one fitted size per member and
 * publishes the smallest.
 */
#include "promo_bridge.h"

#include "bridge_services.h"
#include "dish_image_provider.h"
#include "home/promo_view.h"
#include "home/screen_home_model.h"
#include "home_values.h"
#include "logger/logger.h"
#include "promo_name_item.h"
#include "registry.h"
#include "vorlek_core/tools/design_font.h"

#include <QTimer>

namespace gs {

void TextSizeGroup::setMember(QObject *member, const QString &text, const TextLook &promoLook, double width, double height, double start)
{
    // A card without a width or height yet is ignored; a member already in the group keeps its
    // last fitted size.
    if (!member || width <= 0 || height <= 0)
        return;
    // Connected only when the member is new, so repeated updates from one card do not pile up
    // connections.
    if (!m_members.contains(member))
        connect(member, &QObject::destroyed, this, [this, member] { removeMember(member); });
    m_members[member] = Member{fittedSize(text, promoLook.font, QSizeF(width, height), start)};
    recompute();
}

void TextSizeGroup::removeMember(QObject *member)
{
    // Removing the smallest member lets the rest grow: of 14 and 18, dropping 14 gives 18.
    if (m_members.remove(member) > 0)
        recompute();
}

double TextSizeGroup::fittedSize(const QString &text, const QFont &font, const QSizeF &box, double start)
{
    // Never below the readable size: a name too long for it is cut with "…".
    const int least = int(kReadableTextSize);
    // A start of 21.6 is tried from 21 downwards, one of 55 from 40. The least size is returned
    // without a fit test.
    const int top = std::max(least, int(std::floor(std::min(start, 40.0))));
    for (int size = top; size > least; --size)
        if (textFits(text, font, size, 2, box, 7.0 / 6.0))
            return size;
    return least;
}

void TextSizeGroup::recompute()
{
    // Zero means no member seen yet; fitted sizes are never that small.
    double size = 0;
    for (const Member &m : std::as_const(m_members))
        size = size == 0 ? m.size : std::min(size, m.size);
    // An emptied group keeps its last size, and an unchanged minimum emits nothing.
    if (size == 0 || size == m_size)
        return;
    m_size = size;
    Q_EMIT sizeChanged();
}

PromoBridge::PromoBridge(std::shared_ptr<ScreenHomeModel> model, QObject *parent) : QObject(parent), m_model(std::move(model))
{
    refresh();
    connect(m_model.get(), &ScreenHomeModel::changed, this, &PromoBridge::refresh);
}

void PromoBridge::refresh()
{
    if (replaced(m_bar, PromoBarValue::of(m_model->promoBar())))
        Q_EMIT barChanged();
    if (replaced(m_idle, IdleValue::of(m_model->idleView())))
        Q_EMIT idleChanged();
}

PromoBridge *PromoBridge::create(QQmlEngine *, QJSEngine *)
{
    if (!requireService<ScreenHomeModel>("Promo", "ScreenHomeModel"))
        return nullptr;
    return new PromoBridge(registry().getShared<ScreenHomeModel>());
}

void PromoBridge::imageFailed(const QString &url, const QString &error)
{
    logE(QStringLiteral("Failed show ") + url, error);
    logE(QStringLiteral("errorWidget ") + url, error);
    if (m_holdFailures)
        return;
    // After the frame that reported it: the failing image is still being
    // drawn and must not be destroyed under its own listener.
    QTimer::singleShot(0, this, [model = std::weak_ptr<ScreenHomeModel>(m_model), url] {
        // The model may be gone by the time the timer fires, so it is held weakly.
        if (auto m = model.lock())
            m->onImageFailed(url);
    });
}

DishInsetsValue PromoBridge::dishInsets(bool single, double width) const
{
    const RecommendationCardView::Insets insets = RecommendationCardView::insetsOf(width, single);
    return DishInsetsValue{insets.side, insets.top, insets.bottom, insets.gap};
}

TextLook PromoBridge::dishText(const TextLook &promoLook, double unit) const
{
    return sized(promoLook, RecommendationCardView::textSize(promoLook.font.pixelSize() * unit));
}

DishGridValue PromoBridge::dishGrid(double width, double height, int count, int rows, QSizeF gap) const
{
    const DishGrid grid = DishGrid::of(QSizeF(width, height), count, rows, gap);
    DishGridValue value;
    value.cardWidth = grid.cardWidth;
    for (const QPointF &p : grid.positions)
        value.positions << QVariant::fromValue(p);
    return value;
}

TextLook PromoBridge::sized(const TextLook &promoLook, double pixelSize) const
{
    TextLook out = promoLook;
    const int old = promoLook.font.pixelSize();
    // QFont refuses pixel sizes below 1.
    const int size = std::max(1, int(std::lround(pixelSize)));
    out.font.setPixelSize(size);
    // A font set in points reports -1 pixels, which gives no ratio, so its line height stays.
    // Otherwise 24 at 16 px becomes 30 at 20 px.
    if (old > 0)
        out.lineHeight = promoLook.lineHeight * size / old;
    return out;
}

} // namespace gs
