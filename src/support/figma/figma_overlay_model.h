#pragma once

#include "tools/tools_event_bus.h"
#include "utils/clock.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace gs {

class ToolsFigma;

// What the mock-up overlay around a page and the mock-up settings panel
// show, and the overlay's own state: the image's top offset and opacity,
// whether its controls are out, and the nudge buttons' timing. Follows the
// mock-up tool through EventFigmaUpdate; one instance per overlay or panel.
class FigmaOverlayModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY figmaChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY figmaChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY figmaChanged)
    Q_PROPERTY(QImage frame READ frame NOTIFY figmaChanged)
    Q_PROPERTY(int frameHeight READ frameHeight NOTIFY figmaChanged)
    // The load error while nothing is loading and no image is loaded; "" otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY figmaChanged)
    // The offset and opacity rows: only over a loaded image.
    Q_PROPERTY(bool rowsShown READ rowsShown NOTIFY figmaChanged)
    Q_PROPERTY(QString url READ url NOTIFY figmaChanged)
    Q_PROPERTY(double topOffset READ topOffset WRITE setTopOffset NOTIFY topOffsetChanged)
    // "top offset: 12.5", "alpha: 0.70".
    Q_PROPERTY(QString topOffsetText READ topOffsetText NOTIFY topOffsetChanged)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
    Q_PROPERTY(QString opacityText READ opacityText NOTIFY opacityChanged)
    Q_PROPERTY(bool controlsShown READ controlsShown NOTIFY controlsShownChanged)
    Q_PROPERTY(int columnWidth READ columnWidth CONSTANT)
    Q_PROPERTY(int frameWidth READ frameWidth CONSTANT)
    Q_PROPERTY(double minOffset READ minOffset CONSTANT)
    Q_PROPERTY(double maxOffset READ maxOffset CONSTANT)
    Q_PROPERTY(QString urlLabel READ urlLabel CONSTANT)
    Q_PROPERTY(QString switchLabel READ switchLabel CONSTANT)
    // The look of the developer's panel, kept in one place for both widgets:
    // white on this red is 5.6:1.
    Q_PROPERTY(QColor panelColor READ panelColor CONSTANT)
    Q_PROPERTY(QColor textColor READ textColor CONSTANT)
    Q_PROPERTY(int textPixelSize READ textPixelSize CONSTANT)
    // The settings panel lies on a page of its own: dark on white (16:1),
    // its error in dark red (6.6:1).
    Q_PROPERTY(QColor settingsBackground READ settingsBackground CONSTANT)
    Q_PROPERTY(QColor settingsTextColor READ settingsTextColor CONSTANT)
    Q_PROPERTY(QColor settingsErrorColor READ settingsErrorColor CONSTANT)

public:
    // The mock-up's device width, and its frame's width with the bezel.
    static constexpr int kColumnWidth = 390;
    static constexpr int kFrameWidth = 430;
    static constexpr double kMinOffset = -2000;
    static constexpr double kMaxOffset = 4000;
    static constexpr double kInitialOpacity = 0.7;
    // A press shorter than the hold delay nudges once by the step; a longer
    // one moves by the repeat step every repeat period until release.
    static constexpr Millis kHoldDelay{500};
    static constexpr Millis kRepeatPeriod{15};
    static constexpr double kStep = 0.1;
    static constexpr double kRepeatStep = 0.2;

    static constexpr auto kUrlLabel = "Ссылка на макет Figma (весь экран с рамкой)";
    static constexpr auto kSwitchLabel = "Накладывать макет";
    static constexpr auto kOffsetLabel = "top offset";
    static constexpr auto kOpacityLabel = "alpha";

    // The mock-up tool, once its preferences are loaded (none before, and
    // where a view is drawn without the application's start-up: the page
    // then shows alone), and the bus that tells of its changes.
    struct Links {
        std::function<ToolsFigma *()> figma{};
        std::function<ToolsEventBus *()> bus{};
    };

    explicit FigmaOverlayModel(Links links, QObject *parent = nullptr);
    ~FigmaOverlayModel() override;
    // Follows the tool these links name from now on.
    void setLinks(Links links);

    bool enabled() const { return m_enabled; }
    bool loading() const { return m_loading; }
    bool hasImage() const { return !m_frame.isNull(); }
    QImage frame() const { return m_frame; }
    int frameHeight() const;
    QString errorText() const;
    bool rowsShown() const { return !m_loading && hasImage(); }
    QString url() const { return m_url; }

    double topOffset() const { return m_topOffset; }
    void setTopOffset(double value);
    QString topOffsetText() const;
    double opacity() const { return m_opacity; }
    void setOpacity(double value);
    QString opacityText() const;
    bool controlsShown() const { return m_controlsShown; }

    int columnWidth() const { return kColumnWidth; }
    int frameWidth() const { return kFrameWidth; }
    double minOffset() const { return kMinOffset; }
    double maxOffset() const { return kMaxOffset; }
    QString urlLabel() const { return QString::fromUtf8(kUrlLabel); }
    QString switchLabel() const { return QString::fromUtf8(kSwitchLabel); }
    QColor panelColor() const { return QColor(0xC6, 0x28, 0x28); }
    QColor textColor() const { return QColor(0xFF, 0xFF, 0xFF); }
    int textPixelSize() const { return 14; }
    QColor settingsBackground() const { return QColor(0xFF, 0xFF, 0xFF); }
    QColor settingsTextColor() const { return QColor(0x21, 0x21, 0x21); }
    QColor settingsErrorColor() const { return QColor(0xB7, 0x1C, 0x1C); }

    Q_INVOKABLE void hideControls();
    Q_INVOKABLE void showControls();
    // -1: the image up (the left button), +1: down (the right one).
    Q_INVOKABLE void pressNudge(int direction);
    Q_INVOKABLE void releaseNudge();

    // The settings panel: a typed link is loaded at once; the switch is stored.
    Q_INVOKABLE void setUrl(const QString &url);
    Q_INVOKABLE void setEnabled(bool value);

    // Re-reads the mock-up tool (also done on every EventFigmaUpdate).
    void refresh();

Q_SIGNALS:
    void figmaChanged();
    void topOffsetChanged();
    void opacityChanged();
    void controlsShownChanged();

private:
    void stopNudge();
    void moveBy(double delta);
    ToolsFigma *figma() const { return m_links.figma ? m_links.figma() : nullptr; }

    Links m_links;
    ScopedSubscription m_subscription;
    bool m_enabled = false;
    bool m_loading = false;
    std::optional<QString> m_error;
    QString m_url;
    QByteArray m_bytes;
    QImage m_frame;
    double m_topOffset = 0;
    double m_opacity = kInitialOpacity;
    bool m_controlsShown = true;
    int m_nudgeDirection = 0;
    std::optional<Clock::TimerId> m_holdTimer;
    std::optional<Clock::TimerId> m_repeatTimer;
};

} // namespace gs
