import QtQuick
import GuestScreen as GS
import ".."

// The designed text field: an error line that fades in over 400 ms, the
// input, and an underline coloured by error, focus or the given colour.
// Styles default to the design's field look, which reads on dialog panels.
Column {
    id: root

    property string hint
    property alias text: input.text
    property string errorText
    property bool showError: false
    property bool errorLook: false
    property color underlineColor: GS.Design.field.underline
    property var textStyle: GS.Design.field.textStyle
    property var hintStyle: GS.Design.field.hintStyle
    property real underlinePadding: 0
    // Space between the text and its underline.
    property real underlineGap: 0
    property alias inputItem: input
    signal edited(string text)

    readonly property bool errorShown: showError && errorText.length > 0

    spacing: 0

    Item {
        // Keeps the input in place while the error line is hidden.
        width: 1
        height: 4
        visible: !root.errorShown
    }
    DesignedText {
        id: errorLine
        objectName: "errorLine"
        width: root.width
        label: root.errorText
        horizontalAlignment: Text.AlignRight
        textStyle: root.errorLook ? GS.Design.field.errorLineErrorStyle : GS.Design.field.errorLineStyle
        opacity: root.errorShown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 400 } }
    }
    Item {
        width: root.width
        height: Math.max(input.implicitHeight, hintText.implicitHeight)
        TextInput {
            id: input
            objectName: "fieldInput"
            anchors.fill: parent
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            font: root.textStyle.font
            color: root.textStyle.color
            inputMethodHints: Qt.ImhNoAutoUppercase
            onTextEdited: root.edited(text)
        }
        DesignedText {
            id: hintText
            objectName: "fieldHint"
            anchors.fill: parent
            visible: input.text.length === 0
            label: root.hint
            caps: true
            textStyle: root.hintStyle
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    Item {
        width: 1
        height: root.underlineGap
    }
    WidgetAppDivider {
        objectName: "underline"
        width: root.width
        thickness: 1
        margin: root.underlinePadding
        lineColor: root.errorLook ? GS.Design.field.underlineError : input.activeFocus ? GS.Design.field.focus : root.underlineColor
    }
}
