#pragma once

#include "home_values.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;
#include <QQuickWindow>

namespace gs {

class ScreenHomeModel;
class ServiceDisplayScale;
class ToolsStorage;

// The home screen's model for QML. `firstShown` takes the window so that the
// display is brought into service only after the first frame is on screen.
// Everything the screen draws is decided by the model once per context,
// design or scale change and read here through notifying properties: the
// mode, the panels, the order's title, lines, loyalty block and summary,
// each text with its whole style (gs::TextLook). The looks, loyalty,
// summary, cards and payment are typed values, each with a signal of its
// own that is sent only when that value changed; `changed` still follows
// every change of the model.
class HomeBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Home)
    QML_SINGLETON
    Q_PROPERTY(bool serviceControls READ serviceControls NOTIFY serviceControlsChanged)
    Q_PROPERTY(bool idle READ idle NOTIFY changed)
    Q_PROPERTY(bool client READ client NOTIFY changed)
    Q_PROPERTY(bool promoBar READ promoBar NOTIFY changed)
    Q_PROPERTY(bool paying READ paying NOTIFY changed)
    Q_PROPERTY(int leftFlex READ leftFlex NOTIFY changed)
    Q_PROPERTY(int rightFlex READ rightFlex NOTIFY changed)
    Q_PROPERTY(gs::HomeLooksValue looks READ looks NOTIFY looksChanged)
    Q_PROPERTY(QString orderTitle READ orderTitle NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *orderRows READ orderRows CONSTANT)
    Q_PROPERTY(double priceWidth READ priceWidth NOTIFY changed)
    // The currency drawn after every amount of the order.
    Q_PROPERTY(QString currencySuffix READ currencySuffix CONSTANT)
    Q_PROPERTY(gs::LoyaltyValue loyalty READ loyalty NOTIFY loyaltyChanged)
    Q_PROPERTY(gs::SummaryValue summary READ summary NOTIFY summaryChanged)
    Q_PROPERTY(gs::ClientCardValue clientCard READ clientCard NOTIFY clientCardChanged)
    Q_PROPERTY(gs::AnonymCardValue anonymCard READ anonymCard NOTIFY anonymCardChanged)
    Q_PROPERTY(gs::PaymentValue payment READ payment NOTIFY paymentChanged)
    Q_PROPERTY(gs::GreetingValue greeting READ greeting NOTIFY greetingChanged)
    // Told on its own: the freshness of the screen changes nothing else.
    Q_PROPERTY(gs::StaleCueValue staleCue READ staleCue NOTIFY staleCueChanged)

public:
    // Each asked when used: the store holding the log file preference (none
    // leaves the log file as it is) and the display's measure.
    struct Links {
        std::function<ToolsStorage *()> storage{};
        std::function<const ServiceDisplayScale &()> scale{};
    };

    HomeBridge(std::shared_ptr<ScreenHomeModel> model, Links links, QObject *parent = nullptr);
    ~HomeBridge() override;

    static HomeBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    bool serviceControls() const;
    bool idle() const;
    bool client() const;
    bool promoBar() const;
    bool paying() const;
    int leftFlex() const;
    int rightFlex() const;
    // Colours and whole text styles of the home screen and the order panel.
    HomeLooksValue looks() const { return m_looks; }
    QString orderTitle() const;
    QAbstractItemModel *orderRows() const;
    // Every price box's width: the widest price text of the order, else 70w.
    double priceWidth() const;
    QString currencySuffix() const;
    LoyaltyValue loyalty() const { return m_loyalty; }
    SummaryValue summary() const { return m_summary; }
    ClientCardValue clientCard() const { return m_clientCard; }
    AnonymCardValue anonymCard() const { return m_anonymCard; }
    PaymentValue payment() const { return m_payment; }
    GreetingValue greeting() const { return m_greeting; }
    StaleCueValue staleCue() const { return m_staleCue; }

    // Draws the current context without bringing the display into service
    // (offscreen pictures).
    Q_INVOKABLE void showOnly();
    // A counter's frame; the counters animate reals, the text is made here.
    Q_INVOKABLE QString counterText(double value, int precision, const QString &separator, const QString &prefix,
                                    const QString &suffix) const;

    // The client card's top row for the widths its texts measure.
    Q_INVOKABLE gs::ClientRowValue clientRow(double rowWidth, double nameRoom, double nameWidth, double pointsWidth,
                                             double pointsMinimum, double between) const;

    // Where the order list rests at its newest line, for the tops its lines
    // and text rows measure (see orderScrollTarget).
    // `rows` holds each text row's top and bottom in turn.
    Q_INVOKABLE double orderScrollTarget(const QList<double> &heads, const QList<double> &rows, double contentHeight,
                                         double viewport, double margin) const;
    // The cue over the list for the lines whose head is above `contentY` and
    // those the list left out; empty when none is.
    Q_INVOKABLE QString orderMoreAbove(const QVariantList &heads, double contentY) const;

    Q_INVOKABLE void firstShown(QQuickWindow *window);
    Q_INVOKABLE void checkConfig();
    Q_INVOKABLE void onDoubleTap();

Q_SIGNALS:
    void changed();
    void serviceControlsChanged();
    void looksChanged();
    void loyaltyChanged();
    void summaryChanged();
    void clientCardChanged();
    void anonymCardChanged();
    void paymentChanged();
    void greetingChanged();
    void staleCueChanged();

private:
    // Takes the model's new values; each part that changed is told.
    void refresh();
    void refreshStaleCue();
    void followStoredLogFilePreference();

    std::shared_ptr<ScreenHomeModel> m_model;
    Links m_links;
    HomeLooksValue m_looks;
    LoyaltyValue m_loyalty;
    SummaryValue m_summary;
    ClientCardValue m_clientCard;
    AnonymCardValue m_anonymCard;
    PaymentValue m_payment;
    GreetingValue m_greeting;
    StaleCueValue m_staleCue;
};

} // namespace gs
