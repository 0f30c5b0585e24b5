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
