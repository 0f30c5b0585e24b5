import QtQuick
import GuestScreen as GS
import "designed"

// Where every modal dialog appears, above every page: alerts and any other
// view the Navigator is asked to show, each in the general dialog frame.
// Mounting it tells the services that dialogs can be shown.
Item {
    id: root

    anchors.fill: parent

    Component {
        id: frame
        WidgetGeneralDialog {
            id: dialog
            property int requestId: 0
            // What to show: a QML file of the module, or a Component.
            property var source
            property var properties: ({})
            onClosed: function (result, byMainButton) { root.finish(dialog, result, byMainButton) }
            Loader {
                id: loader
                objectName: "dialogContent"
                Component.onCompleted: {
                    if (typeof dialog.source === "string")
                        setSource(Qt.resolvedUrl("../" + dialog.source), dialog.properties)
                    else
                        sourceComponent = dialog.source
                }
                onLoaded: {
                    if (typeof dialog.source !== "string") {
                        for (const key in dialog.properties)
                            item[key] = dialog.properties[key]
                    }
                    // A content view closes its dialog with `finished(result[, byMainButton])`.
                    if (item.finished)
                        item.finished.connect(function (result, byMainButton) { dialog.closed(result, byMainButton === true) })
                }
            }
        }
    }

    function finish(dialog, result, byMainButton) {
        if (!dialog.visible)
            return
        dialog.visible = false
        // The dialog beneath takes the keys again.
        for (let i = root.children.length - 1; i >= 0; --i) {
            const below = root.children[i]
            if (below !== dialog && below.requestId !== undefined && below.visible) {
                below.forceActiveFocus()
                break
            }
        }
        GS.Navigator.finish(dialog.requestId, result === undefined ? null : result, byMainButton)
        dialog.destroy()
    }

    Connections {
        target: GS.Navigator
        // Newest first, as a navigator pops them.
        function onBackStackClearRequested() {
            for (let i = root.children.length - 1; i >= 0; --i) {
                const child = root.children[i]
                if (child.requestId !== undefined && child.visible)
                    root.finish(child, null, false)
            }
        }
        function onCloseRequested(id) {
            for (let i = root.children.length - 1; i >= 0; --i) {
                const child = root.children[i]
                if (child.requestId === id && child.visible)
                    root.finish(child, null, false)
            }
        }
        function onDialogRequested(id, content, properties, routeName, isCancelable) {
            const dialog = frame.createObject(root, { requestId: id, source: content, properties: properties,
                                                      routeName: routeName, isCancelable: isCancelable })
            dialog.forceActiveFocus()
        }
    }

    Component.onCompleted: GS.Navigator.mount()
    Component.onDestruction: GS.Navigator.unmount()
}
