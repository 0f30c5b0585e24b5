/*
 * Copies the promotion and greeting views into the value types QML reads. Each of() takes one view
 * and calls the of() of the values nested in it, so a PromoBarView is converted down through its
 * entries, cards, tags and text looks in one call. Lists are filled with variants holding the
 * typed values, which keeps them readable in QML and comparable with the list before. Nothing is
 * kept between calls.
 */
#include "promo_values.h"

#include "dish_image_provider.h"
#include "home/promo_view.h"

namespace gs {

namespace {

PromoKind::Layout layoutOf(PromoLayout layout)
{
    // There is no default case, so a compiler can warn when a new layout has no case here; Plain,
    // and a value outside the enumeration, end at the return below.
    switch (layout) {
    case PromoLayout::Framed:
        return PromoKind::Layout::Framed;
    case PromoLayout::Marked:
        return PromoKind::Layout::Marked;
    case PromoLayout::Plain:
        break;
    }
    return PromoKind::Layout::Plain;
}

} // namespace

PictureValue PictureValue::of(const DesignedPicture &p)
{
    // Filled by position: the order must follow the member declarations of PictureValue. Two of
    // them are bool, so a swap would compile unnoticed.
    return PictureValue{p.source, p.svg, p.configured};
}

PromoTagValue PromoTagValue::of(const PromoTagView &t)
{
    return PromoTagValue{t.text, t.fill, t.border, TextLook::of(t.style)};
}

PromoCardValue PromoCardValue::of(const PromoCardView &c)
{
    PromoCardValue v;
    v.layout = layoutOf(c.layout);
    v.name = c.name;
    v.imageUrl = c.imageUrl;
    v.single = c.single;
    v.stub = PictureValue::of(c.stub);
    v.fill = c.fill;
    v.frame = c.frame;
    v.toneBase = c.toneBase;
    v.toneGradient = c.toneGradient;
    for (const PromoTagView &t : c.tags)
        v.tags << QVariant::fromValue(PromoTagValue::of(t));
    v.tagHeight = c.tagHeight;
    v.tagRadius = c.tagRadius;
    v.tagBorder = c.tagBorder;
    v.nameView = QVariant::fromValue(c.nameView);
    v.scrim = c.scrim;
    v.darkening = c.darkening;
    return v;
}

DishCardValue DishCardValue::of(const RecommendationCardView &c)
{
    DishCardValue v;
    v.name = c.name;
    // Dish pictures go through the dish image provider's own source string, unlike a promotion
    // card's imageUrl, which is passed on as it is.
    v.imageSource = DishImageProvider::sourceOf(c.imageUrl);
    v.sizeText = c.sizeText;
    v.price = c.price;
    v.sign = c.sign;
    v.fill = c.fill;
    v.radius = c.radius;
    v.single = c.single;
    v.cover = c.cover;
    // Asked for a size of 1, so the result is a figure per unit that depends on single alone and
    // not on the size the card is drawn at.
    v.aspect = RecommendationCardView::heightOf(1, c.single);
    v.placeholder = PictureValue::of(c.placeholder);
    v.nameLook = TextLook::of(c.nameStyle);
    v.sizeLook = TextLook::of(c.sizeStyle);
    v.priceLook = TextLook::of(c.priceStyle);
    v.signLook = TextLook::of(c.signStyle);
    return v;
}

PromoEntryValue PromoEntryValue::of(const PromoEntry &e)
{
    PromoEntryValue v;
    // A promotion wins over a group: when both are set, the group is not read and cards stays
    // empty. Without a promotion the kind is Group, even for an empty group, and card keeps its
    // defaults.
    if (e.promotion) {
        v.kind = PromoKind::Entry::Promotion;
        v.card = PromoCardValue::of(*e.promotion);
        return v;
    }
    v.kind = PromoKind::Entry::Group;
    for (const RecommendationCardView &c : e.group)
        v.cards << QVariant::fromValue(DishCardValue::of(c));
    return v;
}

SliderValue SliderValue::of(const SliderLook &s)
{
    SliderValue v;
    v.fill = s.fill;
    v.radius = s.radius;
    v.currentFill = s.currentFill;
    v.currentBorder = s.currentBorder;
    v.currentSize = s.currentSize;
    v.currentBorderWidth = s.currentBorderWidth;
    v.otherFill = s.otherFill;
    v.otherBorder = s.otherBorder;
    v.otherSize = s.otherSize;
    v.otherBorderWidth = s.otherBorderWidth;
    v.text = TextLook::of(s.text);
    return v;
}

PromoBarValue PromoBarValue::of(const PromoBarView &b)
{
    PromoBarValue v;
    for (const PromoEntry &e : b.entries)
        v.entries << QVariant::fromValue(PromoEntryValue::of(e));
    v.radius = b.radius;
    v.cardSide = b.cardSide;
    v.indicatorPadding = b.indicatorPadding;
    v.pagePaddingX = b.pagePaddingX;
    v.pagePaddingY = b.pagePaddingY;
    v.slider = SliderValue::of(b.slider);
    v.dishRows = b.dishRows;
    v.dishGap = b.dishGap;
    v.preload = b.preload;
    return v;
}

IdleValue IdleValue::of(const IdleView &i)
{
    // By position again, in the order IdleValue declares its members.
    return IdleValue{i.images, i.background, i.indicatorPadding, SliderValue::of(i.slider)};
}

} // namespace gs
