import QtQuick
import GuestScreen as GS
import ".."

// The designed text field: an error line that fades in over 400 ms, the
// input, and an underline coloured by error, focus or the given colour.
Column {
    id: root

    property string hint
    property alias text: input.text
    property string errorText
    property bool showError: false
    property bool errorLook: false
    property color underlineColor: GS.Design.colors["basic_2"]
    property font textFont: GS.Design.fonts["medium"]
    property font hintFont: GS.Design.fonts["medium"]
    property real underlinePadding: 0
    property alias inputItem: input
    signal edited(string text)

    readonly property bool errorShown: showError && errorText.length > 0
    readonly property color focusColor: GS.Design.isBasic ? GS.Design.colors["basic_3"] : GS.Design.colors["dark_1"]

    spacing: 0

    Item {
        // Keeps the input in place while the error line is hidden.
        width: 1
        height: 4
        visible: !root.errorShown
    }
    Text {
        id: errorLine
        objectName: "errorLine"
        width: root.width
        text: root.errorText
        horizontalAlignment: Text.AlignRight
        font: GS.Design.fonts[GS.Design.isModern ? "small_2" : "small"]
        color: root.errorLook ? GS.Design.colors["error"]
             : GS.Design.isModern ? GS.Design.colors["basic_1"]
             : GS.Design.isClassic ? GS.Design.colors["secondary"] : GS.Design.colors["general_v2"]
        opacity: root.errorShown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 400 } }
    }
    Item {
        width: root.width
        height: Math.max(input.implicitHeight, hintText.implicitHeight)
        TextInput {
            id: input
            anchors.fill: parent
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            font: root.textFont
            color: GS.Design.colors["basic_3"]
            inputMethodHints: Qt.ImhNoAutoUppercase
            onTextEdited: root.edited(text)
        }
        Text {
            id: hintText
            anchors.fill: parent
            visible: input.text.length === 0
            text: GS.Tr.upperIfDefault(root.hint)
            font: root.hintFont
            color: GS.Design.colors["basic_2"]
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    WidgetAppDivider {
        objectName: "underline"
        width: root.width
        thickness: 1
        margin: root.underlinePadding
        lineColor: root.errorLook ? GS.Design.colors["error"] : input.activeFocus ? root.focusColor : root.underlineColor
    }
}
