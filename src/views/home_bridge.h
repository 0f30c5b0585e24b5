#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;
#include <QQuickWindow>

namespace gs {

class ScreenHomeModel;

// The home screen's model for QML. `firstShown` takes the window so that the
// display is brought into service only after the first frame is on screen.
// Everything the screen draws is decided by the model once per context,
// design or scale change and read here through notifying properties: the
// mode, the panels, the order's title, lines, loyalty block and summary,
// each text with its whole style (gs::TextLook).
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
    Q_PROPERTY(QVariantMap looks READ looks NOTIFY changed)
    Q_PROPERTY(QString orderTitle READ orderTitle NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *orderRows READ orderRows CONSTANT)
    Q_PROPERTY(double priceWidth READ priceWidth NOTIFY changed)
    // The currency drawn after every amount of the order.
    Q_PROPERTY(QString currencySuffix READ currencySuffix CONSTANT)
    Q_PROPERTY(QVariantMap loyalty READ loyalty NOTIFY changed)
    Q_PROPERTY(QVariantMap summary READ summary NOTIFY changed)
    Q_PROPERTY(QVariantMap clientCard READ clientCard NOTIFY changed)
    Q_PROPERTY(QVariantMap anonymCard READ anonymCard NOTIFY changed)
    Q_PROPERTY(QVariantMap payment READ payment NOTIFY changed)

public:
    explicit HomeBridge(std::shared_ptr<ScreenHomeModel> model, QObject *parent = nullptr);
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
    QVariantMap looks() const;
    QString orderTitle() const;
    QAbstractItemModel *orderRows() const;
    // Every price box's width: the widest price text of the order, else 70w.
    double priceWidth() const;
    QString currencySuffix() const;
    QVariantMap loyalty() const;
    QVariantMap summary() const;
    // The client card with its photo and placeholder.
    QVariantMap clientCard() const;
    // The anonymous card: texts, the loyalty text's runs, the QR data.
    QVariantMap anonymCard() const;
    // The payment layer: prompt or thank-you, points line, gaps and colours.
    QVariantMap payment() const;

    // Draws the current context without bringing the display into service
    // (offscreen pictures).
    Q_INVOKABLE void showOnly();
    // A counter's frame; the counters animate reals, the text is made here.
    Q_INVOKABLE QString counterText(double value, int precision, const QString &separator, const QString &prefix,
                                    const QString &suffix) const;

    Q_INVOKABLE void firstShown(QQuickWindow *window);
    Q_INVOKABLE void checkConfig();
    Q_INVOKABLE void onDoubleTap();

Q_SIGNALS:
    void changed();
    void serviceControlsChanged();

private:
    std::shared_ptr<ScreenHomeModel> m_model;
};

} // namespace gs
