import QtQuick
import GuestScreen as GS
import "designed"

// The alert and confirmation view: error label, title, message, debug text
// and one or two buttons. The design decides whether the error label stands
// above the title or below it (Design.alert.errorFirst).
Item {
    id: root

    property string title
    property var message
    property var buttonText
    property var secondaryButtonText
    property bool isError: false
    property string debugMessage
    property var buttonResult
    // Asked to close: with the main button's result, or with none.
    signal finished(var result, bool byMainButton)

    readonly property var look: GS.Design.alert
    readonly property real contentWidth: 420 * GS.Scale.w
    readonly property bool hasMessage: message !== undefined && message !== null

    width: column.width + 60
    height: column.height + 60

    Component.onCompleted: GS.Navigator.alertCreated(title, hasMessage ? message : null, debugMessage)

    Column {
        id: column
        objectName: "alertColumn"
        x: 30
        y: 30
        width: root.contentWidth
        spacing: 0

        Loader {
            width: parent.width
            active: !root.look.errorFirst || root.isError
            sourceComponent: root.look.errorFirst ? errorComponent : titleComponent
        }
        Item { width: 1; height: 10 * GS.Scale.h; visible: root.isError }
        Loader {
            width: parent.width
            active: root.look.errorFirst || root.isError
            sourceComponent: root.look.errorFirst ? titleComponent : errorComponent
        }
        Item { width: 1; height: 10 * GS.Scale.h; visible: root.hasMessage }
        DesignedText {
            objectName: "alertMessage"
            visible: root.hasMessage
            anchors.horizontalCenter: parent.horizontalCenter
            width: 300 * GS.Scale.w
            label: visible ? root.message : ""
            textStyle: root.look.messageStyle
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 10 * GS.Scale.h; visible: root.debugMessage.length > 0 }
        DesignedText {
            objectName: "alertDebug"
            visible: root.debugMessage.length > 0
            width: parent.width
            label: "DEBUG:\n" + root.debugMessage
            textStyle: root.look.debugStyle
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 30 }
        WidgetAppButton {
            objectName: "alertButton"
            width: parent.width
            buttonHeight: 50 * GS.Scale.h
            text: root.buttonText !== undefined && root.buttonText !== null ? root.buttonText : GS.Tr.texts.alertAccept
            action: function () { root.finished(root.buttonResult === undefined ? null : root.buttonResult, true) }
        }
        Item { width: 1; height: 10; visible: secondLoader.active }
        Loader {
            id: secondLoader
            width: parent.width
            active: root.secondaryButtonText !== undefined && root.secondaryButtonText !== null
            sourceComponent: root.look.secondaryOutlined ? outlined : filled
        }
    }

    Component {
        id: errorComponent
        DesignedText {
            objectName: "alertErrorLabel"
            label: GS.Tr.texts.alertError
            textStyle: root.look.errorStyle
            horizontalAlignment: root.look.errorAlignment
            wrapMode: Text.WordWrap
        }
    }
    Component {
        id: titleComponent
        DesignedText {
            objectName: "alertTitle"
            leftPadding: 32
            rightPadding: 32
            label: root.title
            caps: true
            textStyle: root.look.titleStyle
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 8
            elide: Text.ElideRight
        }
    }
    Component {
        id: outlined
        WidgetAppButtonSecondary {
            objectName: "alertSecondButton"
            buttonHeight: 50 * GS.Scale.h
            text: root.secondaryButtonText
            action: function () { root.finished(null, false) }
        }
    }
    Component {
        id: filled
        WidgetAppButton {
            objectName: "alertSecondButton"
            buttonHeight: 50 * GS.Scale.h
            text: root.secondaryButtonText
            action: function () { root.finished(null, false) }
        }
    }
}
