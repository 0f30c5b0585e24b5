import QtQuick
import GuestScreen as GS
import "designed"

// Where the Navigator service's alerts appear, above every page. Mounting
// it tells the services that alerts can be shown.
Item {
    id: root

    anchors.fill: parent

    Component {
        id: alertDialog
        WidgetGeneralDialog {
            id: dialog
            property int requestId: 0
            property var request: ({})
            routeName: "alert"
            isCancelable: request.isCancelable !== false
            onClosed: function (result) { root.finish(dialog, result, false) }
            WidgetAlert {
                title: dialog.request.title || ""
                message: dialog.request.message
                buttonText: dialog.request.buttonText
                secondaryButtonText: dialog.request.secondaryButtonText
                isError: dialog.request.isError === true
                debugMessage: dialog.request.debugMessage || ""
                buttonResult: dialog.request.onButtonTapResult
                onFinished: function (result, byMainButton) { root.finish(dialog, result, byMainButton) }
            }
        }
    }

    function finish(dialog, result, byMainButton) {
        if (!dialog.visible)
            return
        dialog.visible = false
        GS.Navigator.finish(dialog.requestId, result === undefined ? null : result, byMainButton)
        dialog.destroy()
    }

    Connections {
        target: GS.Navigator
        function onAlertRequested(id, alert) {
            const dialog = alertDialog.createObject(root, { requestId: id, request: alert })
            dialog.forceActiveFocus()
        }
    }

    Component.onCompleted: GS.Navigator.mount()
    Component.onDestruction: GS.Navigator.unmount()
}
