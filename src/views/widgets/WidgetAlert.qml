import QtQuick
import GuestScreen as GS
import "designed"
import "designed/DesignedAction.js" as DesignedAction

// The alert and confirmation view: error label, title, message, debug text
// and one or two buttons. Basic puts the title first and the error label
// last; classic and modern the other way round.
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

    readonly property var colors: GS.Design.colors
    readonly property real contentWidth: 420 * GS.Scale.w
    readonly property color textColor: DesignedAction.readableOn(colors, GS.Design.dialogPanel)

    width: column.width + 60
    height: column.height + 60

    Component.onCompleted: GS.Navigator.alertCreated(title, message === undefined ? null : message, debugMessage)

    Column {
        id: column
        x: 30
        y: 30
        width: root.contentWidth
        spacing: 0

        // Basic puts the title first and the error label last.
        Loader {
            width: parent.width
            active: GS.Design.isBasic || root.isError
            sourceComponent: GS.Design.isBasic ? titleComponent : errorComponent
        }
        Item { width: 1; height: 10 * GS.Scale.h; visible: root.isError }
        Loader {
            width: parent.width
            active: !GS.Design.isBasic || root.isError
            sourceComponent: GS.Design.isBasic ? errorComponent : titleComponent
        }
        Item { width: 1; height: 10 * GS.Scale.h; visible: root.message !== undefined && root.message !== null }
        Text {
            objectName: "alertMessage"
            visible: root.message !== undefined && root.message !== null
            anchors.horizontalCenter: parent.horizontalCenter
            width: 300 * GS.Scale.w
            text: visible ? root.message : ""
            color: root.textColor
            font: GS.Design.fonts["medium"]
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 10 * GS.Scale.h; visible: root.debugMessage.length > 0 }
        Text {
            objectName: "alertDebug"
            visible: root.debugMessage.length > 0
            width: parent.width
            text: "DEBUG:\n" + root.debugMessage
            color: "red"
            font: GS.Design.fonts["small_2"]
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 30 }
        WidgetAppButton {
            objectName: "alertButton"
            width: parent.width
            buttonHeight: 50 * GS.Scale.h
            text: root.buttonText !== undefined && root.buttonText !== null ? root.buttonText : GS.Tr.text("alertAccept")
            action: function () { root.finished(root.buttonResult === undefined ? null : root.buttonResult, true) }
        }
        Item { width: 1; height: 10; visible: secondLoader.active }
        Loader {
            id: secondLoader
            width: parent.width
            active: root.secondaryButtonText !== undefined && root.secondaryButtonText !== null
            sourceComponent: GS.Design.isBasic ? outlined : filled
        }
    }

    Component {
        id: errorComponent
        Text {
            objectName: "alertErrorLabel"
            text: GS.Tr.text("alertError")
            color: root.colors["error"]
            font: GS.Design.isModern ? GS.Design.fonts["small_2"] : DesignedAction.withWeight(GS.Design.fonts["small_2"], 600)
            horizontalAlignment: GS.Design.isBasic ? Text.AlignLeft : Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
    Component {
        id: titleComponent
        Text {
            objectName: "alertTitle"
            leftPadding: 32
            rightPadding: 32
            text: GS.Tr.upperIfDefault(root.title)
            color: root.textColor
            font: GS.Design.isBasic ? DesignedAction.withWeight(GS.Design.fonts["name"], 500)
                : GS.Design.isModern ? DesignedAction.withWeight(GS.Design.fonts["name"], 800) : GS.Design.fonts["name"]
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
