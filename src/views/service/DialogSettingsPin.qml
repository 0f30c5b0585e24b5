import QtQuick
import GuestScreen as GS
import "../widgets/designed"

// The settings PIN: four cells filled as digits are typed into a hidden
// input (kept to four digits by the model's mask), underline segments for
// entered, next and remaining positions, and the error text above them. The
// right PIN closes the dialog with "true".
Item {
    id: root

    signal finished(var result)
    property alias model: pinModel

    readonly property var look: GS.Design.service
    readonly property real contentWidth: Math.max(350 - 60, title.implicitWidth, 150)

    width: column.width + 60
    height: column.height + 60

    GS.DialogSettingsPinModel {
        id: pinModel
    }

    // The input keeps the keys: this display has no on-screen keyboard to
    // put away, and a wrong PIN is typed again at once.
    function submit() {
        if (pinModel.submit())
            root.finished("true")
    }
    function refocus() {
        input.focus = false
        Qt.callLater(function () { input.forceActiveFocus() })
    }

    Component.onCompleted: input.forceActiveFocus()

    // The keyboard types here; what it shows is the model's answer to each edit.
    TextInput {
        id: input
        objectName: "code_input"
        y: 120
        x: (root.width - width) / 2
        width: 150
        opacity: 0
        inputMethodHints: Qt.ImhDialableCharactersOnly | Qt.ImhNoPredictiveText
        selectByMouse: false
        cursorVisible: false
        // What the input showed after the last answer, with its selection.
        property string shownText: ""
        property int shownStart: 0
        property int shownEnd: 0
        function remember() {
            if (text === shownText) {
                shownStart = selectionStart
                shownEnd = selectionEnd
            }
        }
        onSelectionStartChanged: remember()
        onSelectionEndChanged: remember()
        onCursorPositionChanged: remember()
        onTextEdited: {
            const shown = pinModel.edit(shownText, shownStart, shownEnd, text, selectionStart, selectionEnd)
            shownText = shown.text
            shownStart = shown.cursor
            shownEnd = shown.cursor
            if (text !== shown.text)
                text = shown.text
            cursorPosition = shown.cursor
        }
        onAccepted: root.submit()
    }

    Column {
        id: column
        x: 30
        y: 30
        width: root.contentWidth
        spacing: 0

        DesignedText {
            id: title
            objectName: "pinTitle"
            width: parent.width
            // Clear of the close icon in the frame's corner (20 in, 32 wide).
            leftPadding: 44
            rightPadding: 44
            label: GS.Tr.texts.settingsPinTitle
            caps: true
            textStyle: GS.Design.alert.titleStyle
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 8
        }
        Item { width: 1; height: 20 }
        Column {
            id: code
            objectName: "pinCode"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 150
            spacing: 0
            // Ends where the cells end. A longer text (the lock-out's) grows
            // to the left, as far as the dialog's content goes, rather than
            // being squeezed into the cells' width a word a line.
            Item {
                width: parent.width
                height: pinError.height
                DesignedText {
                    id: pinError
                    objectName: "pinError"
                    anchors.right: parent.right
                    width: Math.min(Math.max(parent.width, implicitWidth), (root.contentWidth + code.width) / 2)
                    label: pinModel.errorText
                    textStyle: root.look.pinLabelStyle
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.WordWrap
                }
            }
            Item { width: 1; height: 10 }
            Row {
                spacing: 10
                Repeater {
                    model: 4
                    DesignedText {
                        objectName: "pinCell" + index
                        width: 30
                        label: pinModel.count > index ? "\u2022" : ""
                        textStyle: root.look.pinCellStyle
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
            Item { width: 1; height: 20 }
            Row {
                spacing: 10
                Repeater {
                    model: 4
                    Rectangle {
                        objectName: "pinSegment" + index
                        width: 30
                        height: 1
                        color: index < pinModel.count ? root.look.pinEntered
                             : index === pinModel.count ? root.look.pinNext : root.look.pinRest
                    }
                }
            }
        }
        Item { width: 1; height: 40 }
        WidgetAppButton {
            objectName: "pinButton"
            width: parent.width
            buttonHeight: 60
            text: GS.Tr.texts.settingsPinAction
            action: root.submit
        }
    }

    // A tap on the cells brings the keyboard back.
    MouseArea {
        x: column.x + code.x
        y: column.y + code.y
        width: code.width
        height: code.height
        onClicked: root.refocus()
    }

    // Back in the foreground the input takes the focus again.
    property int lastState: Qt.application.state
    Connections {
        target: Qt.application
        function onStateChanged() {
            const state = Qt.application.state
            if (root.lastState === Qt.ApplicationInactive && state === Qt.ApplicationActive)
                return
            if (state === Qt.ApplicationActive)
                root.refocus()
            root.lastState = state
        }
    }
}
