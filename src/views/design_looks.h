#pragma once

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace gs {

struct DesignSnapshot;
struct TextStyle;
struct StyledText;

// A design text style as QML draws it, whole: the font (family with its
// fallbacks, size, weight, width and letter spacing), the colour, and the
// distance between baselines in pixels (0: the font's own).
struct TextLook {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QFont font MEMBER font)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(double lineHeight MEMBER lineHeight)
    Q_PROPERTY(double letterSpacing MEMBER letterSpacing)

public:
    QFont font;
    QColor color;
    double lineHeight = 0;
    double letterSpacing = 0;

    // `style` must already be scaled for the display.
    static TextLook of(const TextStyle &style, const QColor &color = {});
    static TextLook of(const StyledText &text);
    bool operator==(const TextLook &) const = default;
};

// The designed main button: fills, labels and the modern veil by state.
struct ButtonLook {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(QColor fillDisabled MEMBER fillDisabled)
    // Transparent when the preset veils nothing.
    Q_PROPERTY(QColor veil MEMBER veil)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(double borderWidth MEMBER borderWidth)
    Q_PROPERTY(gs::TextLook labelStyle MEMBER labelStyle)
    Q_PROPERTY(gs::TextLook labelStyleDisabled MEMBER labelStyleDisabled)
    // The outlined button's default border and label colour.
    Q_PROPERTY(QColor outline MEMBER outline)

public:
    QColor fill, fillDisabled, veil, outline;
    double radius = 0;
    double borderWidth = 1;
    TextLook labelStyle, labelStyleDisabled;
    bool operator==(const ButtonLook &) const = default;
};

// The modal frame of service dialogs and the progress overlay.
struct DialogLook {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QColor backdrop MEMBER backdrop)
    Q_PROPERTY(QColor panel MEMBER panel)
    Q_PROPERTY(double radius MEMBER radius)
    // Texts on the panel whose colour the design leaves open.
    Q_PROPERTY(QColor text MEMBER text)
    Q_PROPERTY(QColor closeIcon MEMBER closeIcon)
    Q_PROPERTY(QColor progressBackdrop MEMBER progressBackdrop)

public:
    QColor backdrop, panel, text, closeIcon, progressBackdrop;
    double radius = 20;
    bool operator==(const DialogLook &) const = default;
};

// The alert: order of error label and title, and its texts.
struct AlertLook {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool errorFirst MEMBER errorFirst)
    // Qt::AlignLeft or Qt::AlignHCenter.
    Q_PROPERTY(int errorAlignment MEMBER errorAlignment)
    Q_PROPERTY(bool secondaryOutlined MEMBER secondaryOutlined)
    Q_PROPERTY(gs::TextLook errorStyle MEMBER errorStyle)
    Q_PROPERTY(gs::TextLook titleStyle MEMBER titleStyle)
    Q_PROPERTY(gs::TextLook messageStyle MEMBER messageStyle)
    Q_PROPERTY(gs::TextLook debugStyle MEMBER debugStyle)

public:
    bool errorFirst = true;
    int errorAlignment = Qt::AlignHCenter;
    bool secondaryOutlined = false;
    TextLook errorStyle, titleStyle, messageStyle, debugStyle;
    bool operator==(const AlertLook &) const = default;
};

// The designed text field, as it stands on a dialog panel.
struct FieldLook {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(gs::TextLook textStyle MEMBER textStyle)
    Q_PROPERTY(gs::TextLook hintStyle MEMBER hintStyle)
    // The error line, plain and with the error look.
    Q_PROPERTY(gs::TextLook errorLineStyle MEMBER errorLineStyle)
    Q_PROPERTY(gs::TextLook errorLineErrorStyle MEMBER errorLineErrorStyle)
    Q_PROPERTY(QColor underline MEMBER underline)
    Q_PROPERTY(QColor underlineError MEMBER underlineError)
    Q_PROPERTY(QColor focus MEMBER focus)

public:
    TextLook textStyle, hintStyle, errorLineStyle, errorLineErrorStyle;
    QColor underline, underlineError, focus;
    bool operator==(const FieldLook &) const = default;
};

// Icons, dividers, the progress dots and the shimmer.
struct ControlsLook {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QColor icon MEMBER icon)
    Q_PROPERTY(QColor divider MEMBER divider)
    Q_PROPERTY(QColor dividerEmphasised MEMBER dividerEmphasised)
    Q_PROPERTY(double dividerSize MEMBER dividerSize)
    Q_PROPERTY(QColor dots MEMBER dots)
    Q_PROPERTY(bool dotsRound MEMBER dotsRound)
    Q_PROPERTY(QColor shimmer MEMBER shimmer)
    Q_PROPERTY(QColor shimmerHighlight MEMBER shimmerHighlight)

public:
    QColor icon, divider, dividerEmphasised, dots, shimmer, shimmerHighlight;
    double dividerSize = 1;
    bool dotsRound = true;
    bool operator==(const ControlsLook &) const = default;
};

// The service dialogs: the connect dialog's message and the settings PIN
// entry (its error label, digit cells and the three underline colours:
// entered, next to fill, still to fill).
struct ServiceLook {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(gs::TextLook connectMessageStyle MEMBER connectMessageStyle)
    Q_PROPERTY(gs::TextLook pinLabelStyle MEMBER pinLabelStyle)
    Q_PROPERTY(gs::TextLook pinCellStyle MEMBER pinCellStyle)
    Q_PROPERTY(QColor pinEntered MEMBER pinEntered)
    Q_PROPERTY(QColor pinNext MEMBER pinNext)
    Q_PROPERTY(QColor pinRest MEMBER pinRest)

public:
    TextLook connectMessageStyle, pinLabelStyle, pinCellStyle;
    QColor pinEntered, pinNext, pinRest;
    bool operator==(const ServiceLook &) const = default;
};

// The developer tools' bug icon over the screens: the symbol's colour and
// the round background behind it.
struct DebugOverlayLook {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QColor icon MEMBER icon)
    Q_PROPERTY(QColor background MEMBER background)

public:
    QColor icon, background;
    bool operator==(const DebugOverlayLook &) const = default;
};

// Everything the designed controls draw, decided in one place from the
// active preset (the design's switch: an unknown preset text is basic), the
// colour theme, the brand's settings and the display scale.
struct DesignLooks {
    QString preset;
    QString theme;
    bool isDark = false;
    bool caps = true;
    QVariantMap colors;
    QVariantMap styles;
    QVariantMap preloader;
    ButtonLook button;
    DialogLook dialog;
    AlertLook alert;
    FieldLook field;
    ControlsLook controls;
    ServiceLook service;
    DebugOverlayLook debugOverlay;

    // Whether the application packages a file ("assets/images/…"): the
    // brand's preloader picture is shown only when it does. None: nothing
    // is packaged, and no picture is shown.
    using PackagedLink = std::function<bool(const QString &path)>;

    static DesignLooks decide(const DesignSnapshot &design, const PackagedLink &packaged);
};

} // namespace gs
