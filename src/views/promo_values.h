#pragma once

#include "design_looks.h"

#include <QColor>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace gs {

struct DesignedPicture;
struct IdleView;
struct PromoBarView;
struct PromoCardView;
struct PromoEntry;
struct PromoTagView;
struct RecommendationCardView;
struct SliderLook;

// The kinds the promotion views choose between, named for QML
// (GS.PromoKind.Framed, GS.PromoKind.Group).
class PromoKind : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PromoKind only names kinds")

public:
    // A promotion card's shape: picture, tags and name; toned picture inside
    // thin lines; darkened picture inside corner marks.
    enum class Layout { Plain, Framed, Marked };
    Q_ENUM(Layout)
    // A carousel entry: one promotion, or a group of one to four dishes.
    enum class Entry { Promotion, Group };
    Q_ENUM(Entry)
};

// The promotion and greeting carousels' values as QML reads them: typed, and
// compared with the ones before so that a carousel is told only when its
// own value changed.

// A picture the design configures, packaged or from the debug back end.
struct PictureValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString source MEMBER source)
    Q_PROPERTY(bool svg MEMBER svg)
    Q_PROPERTY(bool configured MEMBER configured)

public:
    QString source;
    bool svg = false;
    bool configured = false;

    static PictureValue of(const DesignedPicture &picture);
    bool operator==(const PictureValue &) const = default;
};

struct PromoTagValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(QColor border MEMBER border)
    Q_PROPERTY(gs::TextLook look MEMBER look)

public:
    QString text;
    QColor fill, border;
    TextLook look;

    static PromoTagValue of(const PromoTagView &tag);
    bool operator==(const PromoTagValue &) const = default;
};

// One promotion card as its preset draws it.
struct PromoCardValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(gs::PromoKind::Layout layout MEMBER layout)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString imageUrl MEMBER imageUrl)
    Q_PROPERTY(bool single MEMBER single)
    Q_PROPERTY(gs::PictureValue stub MEMBER stub)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(QColor frame MEMBER frame)
    Q_PROPERTY(QColor toneBase MEMBER toneBase)
    Q_PROPERTY(QColor toneGradient MEMBER toneGradient)
    // gs::PromoTagValue each.
    Q_PROPERTY(QVariantList tags MEMBER tags)
    Q_PROPERTY(double tagHeight MEMBER tagHeight)
    Q_PROPERTY(double tagRadius MEMBER tagRadius)
    Q_PROPERTY(double tagBorder MEMBER tagBorder)
    // The name's pieces and fitting rules, for the name item (gs::PromoNameView).
    Q_PROPERTY(QVariant nameView MEMBER nameView)
    Q_PROPERTY(QColor scrim MEMBER scrim)
    Q_PROPERTY(QColor darkening MEMBER darkening)

public:
    PromoKind::Layout layout = PromoKind::Layout::Plain;
    QString name, imageUrl;
    bool single = false;
    PictureValue stub;
    QColor fill, frame, toneBase, toneGradient;
    QVariantList tags;
    double tagHeight = 20;
    double tagRadius = 0;
    double tagBorder = 0;
    QVariant nameView;
    QColor scrim;
    QColor darkening;

    static PromoCardValue of(const PromoCardView &card);
    bool operator==(const PromoCardValue &) const = default;
};

// One recommended dish's card, its texts at one card unit.
struct DishCardValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString imageSource MEMBER imageSource)
    Q_PROPERTY(QString sizeText MEMBER sizeText)
    Q_PROPERTY(QString price MEMBER price)
    Q_PROPERTY(QString sign MEMBER sign)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(bool single MEMBER single)
    Q_PROPERTY(bool cover MEMBER cover)
    Q_PROPERTY(double aspect MEMBER aspect)
    Q_PROPERTY(gs::PictureValue placeholder MEMBER placeholder)
    Q_PROPERTY(gs::TextLook nameLook MEMBER nameLook)
    Q_PROPERTY(gs::TextLook sizeLook MEMBER sizeLook)
    Q_PROPERTY(gs::TextLook priceLook MEMBER priceLook)
    Q_PROPERTY(gs::TextLook signLook MEMBER signLook)

public:
    QString name, imageSource, sizeText, price, sign;
    QColor fill;
    double radius = 15;
    bool single = false;
    bool cover = false;
    double aspect = 0;
    PictureValue placeholder;
    TextLook nameLook, sizeLook, priceLook, signLook;

    static DishCardValue of(const RecommendationCardView &card);
    bool operator==(const DishCardValue &) const = default;
};

// The room around a dish card's texts, in pixels of the card as drawn.
struct DishInsetsValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(double side MEMBER side)
    Q_PROPERTY(double top MEMBER top)
    Q_PROPERTY(double bottom MEMBER bottom)
    Q_PROPERTY(double gap MEMBER gap)

public:
    double side = 0;
    double top = 0;
    double bottom = 0;
    double gap = 0;
    bool operator==(const DishInsetsValue &) const = default;
};

// Where a page's dish cards stand: their width and top-left corners.
struct DishGridValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(double cardWidth MEMBER cardWidth)
    // QPointF each.
    Q_PROPERTY(QVariantList positions MEMBER positions)

public:
    double cardWidth = 0;
    QVariantList positions;
    bool operator==(const DishGridValue &) const = default;
};

// One carousel entry: a promotion's card, or a group's dish cards.
struct PromoEntryValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(gs::PromoKind::Entry kind MEMBER kind)
    Q_PROPERTY(gs::PromoCardValue card MEMBER card)
    // gs::DishCardValue each.
    Q_PROPERTY(QVariantList cards MEMBER cards)

public:
    PromoKind::Entry kind = PromoKind::Entry::Promotion;
    PromoCardValue card;
    QVariantList cards;

    static PromoEntryValue of(const PromoEntry &entry);
    bool operator==(const PromoEntryValue &) const = default;
};

// The indicator of both carousels.
struct SliderValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(QColor currentFill MEMBER currentFill)
    Q_PROPERTY(QColor currentBorder MEMBER currentBorder)
    Q_PROPERTY(double currentSize MEMBER currentSize)
    Q_PROPERTY(double currentBorderWidth MEMBER currentBorderWidth)
    Q_PROPERTY(QColor otherFill MEMBER otherFill)
    Q_PROPERTY(QColor otherBorder MEMBER otherBorder)
    Q_PROPERTY(double otherSize MEMBER otherSize)
    Q_PROPERTY(double otherBorderWidth MEMBER otherBorderWidth)
    Q_PROPERTY(gs::TextLook text MEMBER text)

public:
    QColor fill, currentFill, currentBorder, otherFill, otherBorder;
    double radius = 0;
    double currentSize = 10;
    double currentBorderWidth = 0;
    double otherSize = 10;
    double otherBorderWidth = 0;
    TextLook text;

    static SliderValue of(const SliderLook &slider);
    bool operator==(const SliderValue &) const = default;
};

// The promotion carousel of the left panel.
struct PromoBarValue {
    Q_GADGET
    QML_ANONYMOUS
    // gs::PromoEntryValue each.
    Q_PROPERTY(QVariantList entries MEMBER entries)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(double cardSide MEMBER cardSide)
    Q_PROPERTY(double indicatorPadding MEMBER indicatorPadding)
    Q_PROPERTY(double pagePaddingX MEMBER pagePaddingX)
    Q_PROPERTY(double pagePaddingY MEMBER pagePaddingY)
    Q_PROPERTY(gs::SliderValue slider MEMBER slider)
    Q_PROPERTY(int dishRows MEMBER dishRows)
    Q_PROPERTY(QSizeF dishGap MEMBER dishGap)
    Q_PROPERTY(QStringList preload MEMBER preload)

public:
    QVariantList entries;
    int dishRows = 2;
    QSizeF dishGap{10, 10};
    double radius = 16;
    double cardSide = 344;
    double indicatorPadding = 20;
    double pagePaddingX = 0, pagePaddingY = 0;
    SliderValue slider;
    QStringList preload;

    static PromoBarValue of(const PromoBarView &bar);
    bool operator==(const PromoBarValue &) const = default;
};

// The greeting carousel between orders.
struct IdleValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QStringList images MEMBER images)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(double indicatorPadding MEMBER indicatorPadding)
    Q_PROPERTY(gs::SliderValue slider MEMBER slider)

public:
    QStringList images;
    QColor background;
    double indicatorPadding = 20;
    SliderValue slider;

    static IdleValue of(const IdleView &idle);
    bool operator==(const IdleValue &) const = default;
};

} // namespace gs
