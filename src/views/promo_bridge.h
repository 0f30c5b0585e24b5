#pragma once

#include "home/carousel_paging.h"
#include "design_looks.h"
#include "promo_values.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace gs {

class ScreenHomeModel;

// The paging rules as a QML element: one per carousel.
class CarouselPager : public CarouselPaging {
    Q_OBJECT
    QML_ELEMENT

public:
    using CarouselPaging::CarouselPaging;
};

// One carousel's dish names share one font size: the smallest that any of
// them needs to fit two lines of its card. Cards report their name and
// width; the size follows.
class TextSizeGroup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double size READ size NOTIFY sizeChanged)

public:
    using QObject::QObject;
    double size() const { return m_size; }

    // `look` is the name's style; `start` the size the card starts from
    // (12 card units); the name has `width` x `height`. A member that goes
    // away leaves the group.
    Q_INVOKABLE void setMember(QObject *member, const QString &text, const gs::TextLook &look, double width, double height,
                               double start);
    Q_INVOKABLE void removeMember(QObject *member);

    // The largest whole size from min(start, 40) down to 10 at which `text`
    // fits two lines (7/6 of the size apart) of `box`.
    static double fittedSize(const QString &text, const QFont &font, const QSizeF &box, double start);

Q_SIGNALS:
    void sizeChanged();

private:
    void recompute();
    struct Member {
        double size = 0;
    };
    QHash<QObject *, Member> m_members;
    double m_size = 12;
};

// The promotion and greeting carousels for QML: what the home model decided
// for the current context, design and scale, read through notifying
// properties, each carousel's value typed and told only when it changed.
// Picture failures come back here.
class PromoBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Promo)
    QML_SINGLETON
    Q_PROPERTY(gs::PromoBarValue bar READ bar NOTIFY barChanged)
    Q_PROPERTY(gs::IdleValue idle READ idle NOTIFY idleChanged)

public:
    explicit PromoBridge(std::shared_ptr<ScreenHomeModel> model, QObject *parent = nullptr);
    static PromoBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    PromoBarValue bar() const { return m_bar; }
    IdleValue idle() const { return m_idle; }

    // While set (offscreen pictures), failed pictures are logged and show
    // their stub, but stay in the carousel: a picture draws one moment.
    Q_PROPERTY(bool holdFailures MEMBER m_holdFailures NOTIFY holdFailuresChanged)
    // Cleared where every state is drawn by an engine of its own: Qt 6.4's
    // shared picture store hands a load still running for a destroyed
    // engine to the next engine that asks for the same picture, which then
    // crashes on the gone request. The one engine of a running display
    // shares its pictures (the carousels preload through that store).
    Q_PROPERTY(bool sharedPictures MEMBER m_sharedPictures NOTIFY sharedPicturesChanged)

public:
    // A promotion or greeting picture failed: logged on both of the image's
    // failure paths, then left out from the next frame on.
    Q_INVOKABLE void imageFailed(const QString &url, const QString &error);
    // `look` at another pixel size (line height in proportion): a card's
    // texts are sized in its own units.
    Q_INVOKABLE gs::TextLook sized(const gs::TextLook &look, double pixelSize) const;
    // A dish card's text at its designed size in a card of `unit` (its width
    // / 176), never below the readable size.
    Q_INVOKABLE gs::TextLook dishText(const gs::TextLook &look, double unit) const;
    // Where `count` dish cards of a page stand in `width` x `height`, in
    // `rows` `gap` apart (the bar's dishRows and dishGap).
    Q_INVOKABLE gs::DishGridValue dishGrid(double width, double height, int count, int rows, QSizeF gap) const;
    // The room around the texts of a dish card as wide as `width`.
    Q_INVOKABLE gs::DishInsetsValue dishInsets(bool single, double width) const;

Q_SIGNALS:
    void barChanged();
    void idleChanged();
    void holdFailuresChanged();
    void sharedPicturesChanged();

private:
    // Takes the model's new values; each carousel whose value changed is told.
    void refresh();

    std::shared_ptr<ScreenHomeModel> m_model;
    PromoBarValue m_bar;
    IdleValue m_idle;
    bool m_holdFailures = false;
    bool m_sharedPictures = true;
};

} // namespace gs
