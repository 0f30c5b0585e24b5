import QtQuick
import GuestScreen as GS

// A text in a design style. Font, colour, line height and letter spacing
// come whole from `textStyle` (a style of Design.styles or of a control's
// look); `label` is shown upper-cased when `caps` is set and the design
// upper-cases by default.
Text {
    id: root

    property var textStyle
    property string label
    property bool caps: false

    readonly property bool styled: textStyle !== undefined && textStyle !== null

    text: caps && GS.Design.caps ? label.toUpperCase() : label
    font: styled ? textStyle.font : Qt.font({ family: "Inter" })
    color: styled ? textStyle.color : "black"
    // The design measures line height from baseline to baseline as a factor
    // of the font size, which is a fixed height to Qt. Where the text breaks
    // into lines whose glyphs would touch at that height (an "Й" under a
    // letter), the lines move apart just enough.
    lineHeightMode: styled && textStyle.lineHeight > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: !styled || textStyle.lineHeight <= 0 ? 1
              : GS.Design.inkLineHeight(textStyle, text, wrapMode === Text.NoWrap ? 1e6 : width, wrapMode,
                                         horizontalAlignment)
}
