import QtQuick

// A labelled text field of the debug settings: the label above, white text
// on dark grey below. A secret field shows dots; a multi-line field grows
// from one to `maxLines` lines and wraps.
Column {
    id: root

    property alias label: labelText.text
    property alias text: input.text
    property alias inputItem: input
    property bool secret: false
    property bool numeric: false
    property int maxLines: 1
    signal edited(string text)

    width: parent ? parent.width : 0
    spacing: 4

    Text {
        id: labelText
        color: "#BDBDBD"
        font.pixelSize: 14
    }
    Rectangle {
        width: root.width
        // One line at first, growing with the text up to `maxLines`.
        height: Math.min(root.maxLines * 21, Math.max(21, input.contentHeight)) + 20
        radius: 6
        color: "#3A3A3A"
        clip: true
        TextInput {
            id: input
            objectName: root.objectName + "Input"
            anchors.fill: parent
            anchors.margins: 10
            color: "white"
            font.pixelSize: 16
            echoMode: root.secret ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            inputMethodHints: root.numeric ? Qt.ImhDigitsOnly : Qt.ImhNone
            validator: root.numeric ? digits : null
            wrapMode: root.maxLines > 1 ? TextInput.WrapAnywhere : TextInput.NoWrap
            selectByMouse: true
            onTextEdited: root.edited(text)
        }
    }
    readonly property RegularExpressionValidator digits: RegularExpressionValidator { regularExpression: /[0-9]*/ }
}
