#include "promo_bridge.h"

#include "bridge_services.h"
#include "dish_image_provider.h"
#include "home/screen_home_model.h"
#include "logger/logger.h"
#include "promo_name_item.h"
#include "registry.h"
#include "vorlek_core/tools/design_font.h"

#include <QTimer>

namespace gs {

namespace {

QVariant promoLook(const StyledText &text)
{
    return QVariant::fromValue(TextLook::of(text.style, text.color));
}

QVariantMap picture(const DesignedPicture &p)
{
    return {{QStringLiteral("source"), p.source}, {QStringLiteral("svg"), p.svg}, {QStringLiteral("configured"), p.configured}};
}

QVariantMap promotionCard(const PromoCardView &c)
{
    QVariantList tags;
    for (const PromoTagView &t : c.tags)
        tags << QVariantMap{{QStringLiteral("text"), t.text},
                            {QStringLiteral("fill"), t.fill},
                            {QStringLiteral("border"), t.border},
                            {QStringLiteral("look"), promoLook(t.style)}};
    return QVariantMap{
        {QStringLiteral("layout"), c.layout},
        {QStringLiteral("name"), c.name},
        {QStringLiteral("imageUrl"), c.imageUrl},
        {QStringLiteral("single"), c.single},
        {QStringLiteral("stub"), picture(c.stub)},
        {QStringLiteral("fill"), c.fill},
        {QStringLiteral("frame"), c.frame},
        {QStringLiteral("toneBase"), c.toneBase},
        {QStringLiteral("toneGradient"), c.toneGradient},
        {QStringLiteral("tags"), tags},
        {QStringLiteral("tagHeight"), c.tagHeight},
        {QStringLiteral("tagRadius"), c.tagRadius},
        {QStringLiteral("tagBorder"), c.tagBorder},
        {QStringLiteral("nameView"), QVariant::fromValue(c.nameView)},
    };
}

QVariantMap dishCard(const RecommendationCardView &c)
{
    return QVariantMap{
        {QStringLiteral("name"), c.name},
        {QStringLiteral("imageSource"), DishImageProvider::sourceOf(c.imageUrl)},
        {QStringLiteral("sizeText"), c.sizeText},
        {QStringLiteral("price"), c.price},
        {QStringLiteral("sign"), c.sign},
        {QStringLiteral("fill"), c.fill},
        {QStringLiteral("radius"), c.radius},
        {QStringLiteral("single"), c.single},
        {QStringLiteral("cover"), c.cover},
        {QStringLiteral("aspect"), RecommendationCardView::heightOf(1, c.single)},
        {QStringLiteral("placeholder"), picture(c.placeholder)},
        {QStringLiteral("nameLook"), promoLook(c.nameStyle)},
        {QStringLiteral("sizeLook"), promoLook(c.sizeStyle)},
        {QStringLiteral("priceLook"), promoLook(c.priceStyle)},
        {QStringLiteral("signLook"), promoLook(c.signStyle)},
    };
}

QVariantMap slider(const SliderLook &s)
{
    return QVariantMap{
        {QStringLiteral("fill"), s.fill},
        {QStringLiteral("radius"), s.radius},
        {QStringLiteral("currentFill"), s.currentFill},
        {QStringLiteral("currentBorder"), s.currentBorder},
        {QStringLiteral("currentSize"), s.currentSize},
        {QStringLiteral("currentBorderWidth"), s.currentBorderWidth},
        {QStringLiteral("otherFill"), s.otherFill},
        {QStringLiteral("otherBorder"), s.otherBorder},
        {QStringLiteral("otherSize"), s.otherSize},
        {QStringLiteral("otherBorderWidth"), s.otherBorderWidth},
        {QStringLiteral("text"), promoLook(s.text)},
    };
}

} // namespace

void TextSizeGroup::setMember(QObject *member, const QString &text, const TextLook &promoLook, double width, double height, double start)
{
    if (!member || width <= 0 || height <= 0)
        return;
    if (!m_members.contains(member))
        connect(member, &QObject::destroyed, this, [this, member] { removeMember(member); });
    m_members[member] = Member{fittedSize(text, promoLook.font, QSizeF(width, height), start)};
    recompute();
}

void TextSizeGroup::removeMember(QObject *member)
{
    if (m_members.remove(member) > 0)
        recompute();
}

double TextSizeGroup::fittedSize(const QString &text, const QFont &font, const QSizeF &box, double start)
{
    const int top = std::max(10, int(std::floor(std::min(start, 40.0))));
    for (int size = top; size > 10; --size)
        if (textFits(text, font, size, 2, box, 7.0 / 6.0))
            return size;
    return 10;
}

void TextSizeGroup::recompute()
{
    double size = 0;
    for (const Member &m : std::as_const(m_members))
        size = size == 0 ? m.size : std::min(size, m.size);
    if (size == 0 || size == m_size)
        return;
    m_size = size;
    Q_EMIT sizeChanged();
}

PromoBridge::PromoBridge(std::shared_ptr<ScreenHomeModel> model, QObject *parent) : QObject(parent), m_model(std::move(model))
{
    connect(m_model.get(), &ScreenHomeModel::changed, this, &PromoBridge::changed);
}

PromoBridge *PromoBridge::create(QQmlEngine *, QJSEngine *)
{
    if (!requireService<ScreenHomeModel>("Promo", "ScreenHomeModel"))
        return nullptr;
    return new PromoBridge(registry().getShared<ScreenHomeModel>());
}

QVariantMap PromoBridge::bar() const
{
    const PromoBarView &v = m_model->promoBar();
    QVariantList entries;
    for (const PromoEntry &e : v.entries) {
        if (e.promotion) {
            entries << QVariantMap{{QStringLiteral("kind"), QStringLiteral("promotion")}, {QStringLiteral("card"), promotionCard(*e.promotion)}};
            continue;
        }
        QVariantList cards;
        for (const RecommendationCardView &c : e.group)
            cards << dishCard(c);
        entries << QVariantMap{{QStringLiteral("kind"), QStringLiteral("group")}, {QStringLiteral("cards"), cards}};
    }
    QVariantList preload;
    for (const QString &url : v.preload)
        preload << url;
    return QVariantMap{
        {QStringLiteral("entries"), entries},
        {QStringLiteral("radius"), v.radius},
        {QStringLiteral("cardSide"), v.cardSide},
        {QStringLiteral("indicatorPadding"), v.indicatorPadding},
        {QStringLiteral("pagePaddingX"), v.pagePaddingX},
        {QStringLiteral("pagePaddingY"), v.pagePaddingY},
        {QStringLiteral("slider"), slider(v.slider)},
        {QStringLiteral("preload"), preload},
    };
}

QVariantMap PromoBridge::idle() const
{
    const IdleView &v = m_model->idleView();
    return QVariantMap{
        {QStringLiteral("images"), v.images},
        {QStringLiteral("background"), v.background},
        {QStringLiteral("indicatorPadding"), v.indicatorPadding},
        {QStringLiteral("slider"), slider(v.slider)},
    };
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
        if (auto m = model.lock())
            m->onImageFailed(url);
    });
}

TextLook PromoBridge::sized(const TextLook &promoLook, double pixelSize) const
{
    TextLook out = promoLook;
    const int old = promoLook.font.pixelSize();
    const int size = std::max(1, int(std::lround(pixelSize)));
    out.font.setPixelSize(size);
    if (old > 0)
        out.lineHeight = promoLook.lineHeight * size / old;
    return out;
}

} // namespace gs
