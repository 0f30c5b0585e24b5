import QtQuick
import QtTest
import GuestScreen as GS
import "qrc:/GuestScreen/widgets"
import "qrc:/GuestScreen/widgets/designed"

// Alerts, confirmations and the shared progress overlay.
Item {
    id: root
    width: 1024
    height: 768

    Component {
        id: alertComponent
        WidgetGeneralDialog {
            id: dialog
            property var result: "open"
            property var alert: ({})
            isCancelable: alert.isCancelable !== false
            onClosed: function (r) { dialog.result = r }
            WidgetAlert {
                title: dialog.alert.title || "Заголовок"
                secondaryButtonText: dialog.alert.secondaryButtonText
                buttonResult: dialog.alert.onButtonTapResult
                onFinished: function (r, byMainButton) { dialog.result = r }
            }
        }
    }
    Component {
        id: overlayComponent
        ProgressOverlay {}
    }
    Component {
        id: statusContent
        Column {
            signal finished(var result)
            width: 300
            Text { text: "Статус" }
        }
    }
    DialogLayer { id: layer }
    Flushbar { id: flushbar }

    TestCase {
        name: "Dialogs"
        when: windowShown

        function test_nonCancelableAlertStays() {
            const dialog = createTemporaryObject(alertComponent, root, { alert: { isCancelable: false } })
            dialog.forceActiveFocus()
            const close = findChild(dialog, "WidgetGeneralDialog_Close")
            compare(close.visible, false)
            mouseClick(dialog, 10, 10)
            keyClick(Qt.Key_Escape)
            wait(50)
            compare(dialog.result, "open")
        }

        function test_backgroundCloseDoesNotConfirm() {
            const dialog = createTemporaryObject(alertComponent, root, {
                alert: { onButtonTapResult: "true", secondaryButtonText: "Отмена" }
            })
            verify(findChild(dialog, "WidgetGeneralDialog_Close").visible)
            mouseClick(dialog, 10, 10)
            tryVerify(function () { return dialog.result !== "open" })
            compare(dialog.result, true)
            verify(dialog.result !== "true")
        }

        function test_confirmationByMainButton() {
            const dialog = createTemporaryObject(alertComponent, root, { alert: { onButtonTapResult: "true" } })
            const button = findChild(dialog, "alertButton")
            mouseClick(button)
            tryCompare(dialog, "result", "true")
        }

        // The dialog frame now shown under that route name.
        function shownFrame(name) {
            for (let i = layer.children.length - 1; i >= 0; --i) {
                const child = layer.children[i]
                if (child.objectName === name && child.visible)
                    return child
            }
            return null
        }

        // Any view in the frame, awaited by a view: a tap outside gives true,
        // the back action nothing, the view's own close its result.
        function test_generalDialogForViews() {
            let result = "open"
            GS.ToolsNavigator.showDialog(statusContent, "status", true).then(function (r) { result = r })
            let frame = shownFrame("WidgetGeneralDialog_status")
            verify(frame !== null)
            verify(findChild(frame, "WidgetGeneralDialog_Close").visible)
            mouseClick(frame, 5, 5)
            tryVerify(function () { return result !== "open" })
            compare(result, true)

            result = "open"
            GS.ToolsNavigator.showDialog(statusContent, "status", true).then(function (r) { result = r })
            frame = shownFrame("WidgetGeneralDialog_status")
            frame.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryVerify(function () { return result !== "open" })
            compare(result, null)

            result = "open"
            GS.ToolsNavigator.showDialog(statusContent, "status", false).then(function (r) { result = r })
            frame = shownFrame("WidgetGeneralDialog_status")
            compare(findChild(frame, "WidgetGeneralDialog_Close").visible, false)
            mouseClick(frame, 5, 5)
            wait(50)
            compare(result, "open")
            findChild(frame, "dialogContent").item.finished("done")
            tryVerify(function () { return result === "done" })
        }

        // A service awaits a dialog of the module by its file.
        function test_generalDialogForServices() {
            Testing.showServiceDialog("widgets/WidgetFieldSample.qml", "settings_pin", false)
            const frame = shownFrame("WidgetGeneralDialog_settings_pin")
            verify(frame !== null)
            compare(Testing.serviceDialogResult, "open")
            const content = findChild(frame, "dialogContent").item
            tryVerify(function () { return content.width > 0 })
            content.finished("continue")
            tryCompare(Testing, "serviceDialogResult", "continue")
        }

        function test_notificationLine() {
            Testing.showMessage("Экран подключён")
            const bar = findChild(flushbar, "flushbar")
            tryCompare(bar, "opacity", 1)
            compare(bar.width, root.width)
            compare(bar.radius, 0)
            const text = findChild(bar, "flushbarText")
            compare(text.text, "Экран подключён")
            // White on the message green reads at 2.6:1: black instead.
            verify(Qt.colorEqual(text.color, "black"))
            compare(text.font.pixelSize, 16)
            compare(text.lineHeight, 24)
            compare(text.x, 16)
            compare(bar.height, text.implicitHeight + 32)
            mouseClick(bar, bar.width / 2, bar.height / 2)
            tryCompare(bar, "visible", false)
        }

        function test_twoEntriesKeepOneOverlay() {
            const overlay = createTemporaryObject(overlayComponent, root)
            const first = GS.Overlays.showProgress(true)
            const second = GS.Overlays.showProgress(true)
            verify(overlay.visible)
            GS.Overlays.hideProgress(first)
            wait(200)
            verify(overlay.visible)
            GS.Overlays.hideProgress(second)
            verify(overlay.visible)
            tryCompare(overlay, "visible", false, 1000)
        }

        function test_backWithNonCancelableOldestEntry() {
            const overlay = createTemporaryObject(overlayComponent, root)
            const oldest = GS.Overlays.showProgress(false)
            const later = GS.Overlays.showProgress(true)
            overlay.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            wait(200)
            verify(overlay.visible)
            GS.Overlays.hideProgress(oldest)
            GS.Overlays.hideProgress(later)
            tryCompare(overlay, "visible", false, 1000)
        }
    }
}
