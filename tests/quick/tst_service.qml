import QtQuick
import QtTest
import GuestScreen as GS
import "qrc:/GuestScreen/home"
import "qrc:/GuestScreen/widgets"

// The service dialogs in the real dialog layer: the connect dialog's field,
// button, Enter and error line; the settings PIN's cells, mask, error text
// and lockout; the settings icon's way to them.
Item {
    id: root
    width: 1024
    height: 768

    Component {
        id: homeComponent
        ScreenHome {
            width: root.width
            height: root.height
            renderMode: true
        }
    }
    DialogLayer { id: layer }

    TestCase {
        name: "Service"
        when: windowShown

        function cleanup() {
            GS.ToolsNavigator.clearBackStack()
            Testing.resetPinGuard()
            Testing.setSettingsPin("")
        }

        function shownFrame(name) {
            for (let i = layer.children.length - 1; i >= 0; --i) {
                const child = layer.children[i]
                if (child.objectName === name && child.visible)
                    return child
            }
            return null
        }
        function content(frame) {
            const loader = findChild(frame, "dialogContent")
            tryVerify(function () { return loader.item !== null && loader.item.width > 0 })
            return loader.item
        }
        function openConnect(isCancelable) {
            let result = "open"
            GS.ToolsNavigator.showDialog("service/DialogConnect.qml", "connect", isCancelable).then(function (r) { result = r })
            const frame = shownFrame("WidgetGeneralDialog_connect")
            verify(frame !== null)
            return { frame: frame, dialog: content(frame), result: function () { return result } }
        }
        function openPin() {
            let result = "open"
            GS.ToolsNavigator.showDialog("service/DialogSettingsPin.qml", "settings_pin", true).then(function (r) { result = r })
            const frame = shownFrame("WidgetGeneralDialog_settings_pin")
            verify(frame !== null)
            return { frame: frame, dialog: content(frame), result: function () { return result } }
        }

        function test_buttonEnabledOnlyWithACode() {
            const shown = openConnect(false)
            const button = findChild(shown.dialog, "connectButton")
            const input = findChild(shown.dialog, "fieldInput")
            tryVerify(function () { return input.activeFocus })
            verify(!button.enabled)
            verify(findChild(shown.dialog, "fieldHint").visible)
            keyClick(Qt.Key_7)
            tryVerify(function () { return button.enabled })
            compare(shown.dialog.model.code, "7")
            verify(!findChild(shown.dialog, "fieldHint").visible)
            keyClick(Qt.Key_Backspace)
            tryVerify(function () { return !button.enabled })
        }

        // The 404's error line and look go with the next edit.
        function test_wrongCodeClearedByTheNextEdit() {
            const shown = openConnect(false)
            keyClick(Qt.Key_4)
            shown.dialog.model.setWrongCode(true)
            const errorLine = findChild(shown.dialog, "errorLine")
            tryCompare(errorLine, "opacity", 1)
            compare(errorLine.text, GS.Tr.texts.dialogConnectErrorCode)
            verify(Qt.colorEqual(findChild(findChild(shown.dialog, "underline"), "line").color, GS.Design.field.underlineError))
            keyClick(Qt.Key_2)
            verify(!shown.dialog.model.wrongCode)
            tryCompare(errorLine, "opacity", 0)
            compare(shown.dialog.model.code, "42")
        }

        // Started up or after a disconnect: no close icon, the backdrop and
        // the back action do nothing. From the settings action: both close.
        function test_cancelable() {
            let shown = openConnect(false)
            verify(!findChild(shown.frame, "WidgetGeneralDialog_Close").visible)
            mouseClick(shown.frame, 5, 5)
            keyClick(Qt.Key_Escape)
            wait(50)
            compare(shown.result(), "open")
            GS.ToolsNavigator.clearBackStack()
            tryVerify(function () { return shown.result() === null })

            shown = openConnect(true)
            verify(findChild(shown.frame, "WidgetGeneralDialog_Close").visible)
            mouseClick(shown.frame, 5, 5)
            tryVerify(function () { return shown.result() === true })
        }

        // A scanner types the code and Enter. Here no token can be had (no
        // password is configured): the operator sees the request's alert,
        // not nothing, and the dialog stays.
        function test_enterSubmitsAndATokenFailureIsShown() {
            const shown = openConnect(false)
            keyClick(Qt.Key_K)
            keyClick(Qt.Key_7)
            keyClick(Qt.Key_Return)
            tryVerify(function () { return shownFrame("WidgetGeneralDialog_alert") !== null }, 5000)
            const alert = content(shownFrame("WidgetGeneralDialog_alert"))
            compare(alert.title, GS.Tr.texts.errorConnection)
            verify(alert.isError)
            verify(shown.frame.visible)
            verify(!Testing.isPaired())
        }

        function test_pinCellsFollowTheMask() {
            const shown = openPin()
            const input = findChild(shown.dialog, "code_input")
            tryVerify(function () { return input.activeFocus })
            const cells = [0, 1, 2, 3].map(function (i) { return findChild(shown.dialog, "pinCell" + i) })
            const segments = [0, 1, 2, 3].map(function (i) { return findChild(shown.dialog, "pinSegment" + i) })
            const look = GS.Design.service
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_3)
            compare(shown.dialog.model.code, "123")
            compare(input.text, "123")
            compare(cells.map(function (c) { return c.text !== "" }), [true, true, true, false])
            verify(Qt.colorEqual(segments[2].color, look.pinEntered))
            verify(Qt.colorEqual(segments[3].color, look.pinNext))
            keyClick(Qt.Key_Backspace)
            compare(shown.dialog.model.code, "12")
            verify(Qt.colorEqual(segments[2].color, look.pinNext))
            verify(Qt.colorEqual(segments[3].color, look.pinRest))
            keyClick(Qt.Key_3)
            keyClick(Qt.Key_4)
            keyClick(Qt.Key_5)
            compare(shown.dialog.model.code, "1234")
            compare(input.text, "1234")
        }

        function test_pinWrongThenRight() {
            Testing.setSettingsPin("2580")
            const shown = openPin()
            const error = findChild(shown.dialog, "pinError")
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_5)
            mouseClick(findChild(shown.dialog, "pinButton"))
            tryCompare(error, "text", GS.Tr.texts.settingsPinErrorCode)
            compare(shown.result(), "open")
            // The keys still reach the input after a wrong PIN.
            verify(findChild(shown.dialog, "code_input").activeFocus)
            // A tap on the cells gives the input its focus (back); an edit clears the error.
            mouseClick(findChild(shown.dialog, "pinCode"))
            tryVerify(function () { return findChild(shown.dialog, "code_input").activeFocus })
            keyClick(Qt.Key_8)
            compare(error.text, "")
            keyClick(Qt.Key_0)
            mouseClick(findChild(shown.dialog, "pinButton"))
            tryVerify(function () { return shown.result() === "true" })
        }

        // Five wrong PINs in a row: even the right one is refused, and the
        // error text says how long to wait.
        function test_pinLockoutAfterFiveWrong() {
            Testing.setSettingsPin("2580")
            const shown = openPin()
            const error = findChild(shown.dialog, "pinError")
            const button = findChild(shown.dialog, "pinButton")
            for (let i = 1; i <= 4; ++i) {
                mouseClick(button)
                tryVerify(function () { return Testing.wrongPins() === i })
                compare(error.text, GS.Tr.texts.settingsPinErrorCode)
            }
            mouseClick(button)
            tryVerify(function () { return error.text.indexOf("30\u00a0с") >= 0 })
            mouseClick(findChild(shown.dialog, "pinCode"))
            tryVerify(function () { return findChild(shown.dialog, "code_input").activeFocus })
            for (const key of [Qt.Key_2, Qt.Key_5, Qt.Key_8, Qt.Key_0])
                keyClick(key)
            mouseClick(button)
            tryVerify(function () { return error.text.indexOf("\u00a0с") >= 0 })
            wait(50)
            compare(shown.result(), "open")
        }

        // The settings icon asks for the PIN first; with none configured its
        // dialog says so and the settings stay shut.
        function test_settingsIcon_data() {
            return [
                { tag: "no PIN: shut", pin: "", first: "WidgetGeneralDialog_settings_pin", error: "Пинкод не настроен" },
                { tag: "PIN first", pin: "2580", first: "WidgetGeneralDialog_settings_pin", error: "" }
            ]
        }
        function test_settingsIcon(data) {
            Testing.setSettingsPin(data.pin)
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            GS.Home.onDoubleTap()
            const icon = findChild(home, "settingsIcon")
            tryVerify(function () { return icon.visible })
            mouseClick(icon)
            tryVerify(function () { return shownFrame(data.first) !== null })
            verify(shownFrame(data.first === "WidgetGeneralDialog_connect" ? "WidgetGeneralDialog_settings_pin"
                                                                            : "WidgetGeneralDialog_connect") === null)
            verify(findChild(shownFrame(data.first), "WidgetGeneralDialog_Close").visible)
            compare(findChild(shownFrame(data.first), "pinError").label, data.error)
            GS.Home.onDoubleTap()
        }
    }
}
