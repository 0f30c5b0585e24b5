import QtQuick
import GuestScreen as GS
import "../widgets/designed"

// Pairing by code: the operator (or a barcode scanner typing as a keyboard,
// Enter included) types the code shown on the POS; a wrong code shows under
// the field until the next edit. The way from the code to a paired display
// is the model's; this draws it.
Item {
    id: root

    // The dialog frame closes it; the model goes with it.
    signal finished(var result)
    property alias model: connectModel

    readonly property real contentWidth: Math.max(350 * GS.Scale.w - 60, title.implicitWidth, message.implicitWidth)

    width: column.width + 60
    height: column.height + 60

    GS.DialogConnectModel {
        id: connectModel
    }

    function submit() {
        if (!connectModel.canSubmit)
            return
        connectModel.submit()
    }

    Component.onCompleted: field.inputItem.forceActiveFocus()
    Component.onDestruction: connectModel.close()

    Column {
        id: column
        x: 30
        y: 30
        width: root.contentWidth
        spacing: 0

        // The first baseline stands 31 units down a 70-unit box.
        Item {
            width: parent.width
            height: Math.max(70 * GS.Scale.h, title.y + title.height)
            DesignedText {
                id: title
                objectName: "connectTitle"
                y: 31 * GS.Scale.h - baselineOffset
                width: parent.width
                leftPadding: 32
                rightPadding: 32
                label: GS.Tr.texts.dialogConnectTitle
                caps: true
                textStyle: GS.Design.alert.titleStyle
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                maximumLineCount: 8
            }
        }
        Item { width: 1; height: 10 }
        DesignedText {
            id: message
            objectName: "connectMessage"
            width: parent.width
            height: Math.max(40 * GS.Scale.h, implicitHeight)
            label: GS.Tr.texts.dialogConnectMessage
            textStyle: GS.Design.service.connectMessageStyle
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        // Safe mode after crashed starts: why the display waits here.
        DesignedText {
            objectName: "connectStartError"
            visible: connectModel.startError !== ""
            width: parent.width
            topPadding: 10
            label: connectModel.startError
            textStyle: GS.Design.service.connectMessageStyle
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 6
        }
        Item { width: 1; height: 25 }
        WidgetAppField {
            id: field
            objectName: "connectField"
            width: parent.width
            hint: GS.Tr.texts.dialogConnectFieldHint
            errorText: connectModel.wrongCode ? GS.Tr.texts.dialogConnectErrorCode : ""
            showError: connectModel.wrongCode
            errorLook: connectModel.wrongCode
            underlineGap: 9
            onEdited: function (text) { connectModel.code = text }
        }
        Item { width: 1; height: 40 }
        WidgetAppButton {
            objectName: "connectButton"
            width: parent.width
            buttonHeight: 50 * GS.Scale.h
            text: GS.Tr.texts.dialogConnectButton
            enabled: connectModel.canSubmit
            action: root.submit
        }
    }

    // A wrong code is typed again: the field has the keys.
    Connections {
        target: connectModel
        function onWrongCodeChanged() {
            if (connectModel.wrongCode)
                field.inputItem.forceActiveFocus()
        }
    }
    // Enter submits, so a scanner that types the code and Enter pairs alone.
    Connections {
        target: field.inputItem
        function onAccepted() { root.submit() }
    }
}
