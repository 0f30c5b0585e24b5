import QtQuick
import QtTest
import GuestScreen as GS
import "qrc:/GuestScreen/widgets"
import "qrc:/GuestScreen/widgets/designed"

// Designed controls as a guest or an operator meets them.
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: buttonComponent
        WidgetAppButton {
            width: 200
            height: 50
            text: "Оплатить"
        }
    }
    Component {
        id: fieldComponent
        WidgetAppField {
            width: 300
            hint: "PIN"
        }
    }

    TestCase {
        name: "DesignedControls"
        when: windowShown

        function cleanup() { Testing.resetDesign() }

        function test_disabledButtonIgnoresTaps() {
            let runs = 0
            const button = createTemporaryObject(buttonComponent, root, { enabled: false, action: function () { runs++ } })
            mouseClick(button)
            wait(250)
            compare(runs, 0)
            button.enabled = true
            mouseClick(button)
            tryCompare(button, "running", false)
            tryVerify(function () { return runs === 1 })
        }

        function test_twoQuickTapsRunTheActionOnce() {
            let runs = 0
            let finish
            const button = createTemporaryObject(buttonComponent, root, {
                action: function () { runs++; return new Promise(function (resolve) { finish = resolve }) }
            })
            mouseClick(button)
            tryVerify(function () { return button.running })
            mouseClick(button)
            wait(250)
            compare(runs, 1)
            finish()
            tryCompare(button, "running", false)
            mouseClick(button)
            tryVerify(function () { return runs === 2 })
        }

        function test_brandRadiusInEveryPreset_data() {
            return [{ tag: "basic", preset: "basic" }, { tag: "classic", preset: "classic" }, { tag: "modern", preset: "modern" }]
        }
        function test_brandRadiusInEveryPreset(data) {
            Testing.setButtonRadius(12)
            Testing.setPreset(data.preset)
            const button = createTemporaryObject(buttonComponent, root)
            const surface = findChild(button, "buttonSurface")
            compare(surface.radius, 12)
        }

        function test_errorLineNeedsTheShowFlag() {
            const field = createTemporaryObject(fieldComponent, root, { errorText: "Неверный PIN", showError: false })
            const line = findChild(field, "errorLine")
            wait(450)
            compare(line.visible, false)
            field.showError = true
            tryCompare(line, "opacity", 1)
        }
    }
}
