import QtQuick
import QtTest
import GuestScreen as GS
import "qrc:/GuestScreen/widgets"
import "qrc:/GuestScreen/widgets/designed"

// What the design decides for the controls, per preset and theme, and that
// views follow it when it changes while they are shown.
Item {
    id: root
    width: 1024
    height: 768

    Component {
        id: buttonComponent
        WidgetAppButton {
            width: 200
            height: 50
            text: "Оплатить"
        }
    }
    Component {
        id: alertComponent
        WidgetGeneralDialog {
            id: dialog
            property var alert: ({})
            WidgetAlert {
                title: dialog.alert.title || "Заголовок"
                message: dialog.alert.message
                isError: dialog.alert.isError === true
                secondaryButtonText: dialog.alert.secondaryButtonText
            }
        }
    }
    Component {
        id: preloaderComponent
        WidgetAppProgressIndicator {}
    }

    function luminance(c) {
        const lin = function (v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
    }
    function contrast(a, b) {
        const la = luminance(a)
        const lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    TestCase {
        name: "Design"
        when: windowShown

        function sameColor(actual, expected, what) {
            verify(Qt.colorEqual(actual, expected), what + ": " + actual + " instead of " + expected)
        }

        // The built-in palettes: no brand design, no overrides.
        function init() { Testing.setBrand('{}', '{}') }
        function cleanup() { Testing.resetDesign() }

        function test_buttonColours_data() {
            return [
                { tag: "basic", preset: "basic", theme: "", fill: "#ff1e1e", disabled: "#f8f8f8", label: "#f8f8f8", disabledLabel: "#d8d8d8", veil: "" },
                { tag: "classic", preset: "classic", theme: "", fill: "#d1b155", disabled: "#625225", label: "#080808", disabledLabel: "#080808", veil: "" },
                { tag: "modern light", preset: "modern", theme: "", fill: "#ffdc60", disabled: "#583030", label: "#202020", disabledLabel: "#202020", veil: "#1a000000" },
                { tag: "modern dark", preset: "modern", theme: "dark", fill: "#cb552a", disabled: "#a34522", label: "#202020", disabledLabel: "#202020", veil: "#1affffff" },
            ]
        }
        function test_buttonColours(data) {
            Testing.setPreset(data.preset)
            Testing.setTheme(data.theme)
            const enabled = createTemporaryObject(buttonComponent, root)
            const disabled = createTemporaryObject(buttonComponent, root, { enabled: false })
            sameColor(findChild(enabled, "buttonSurface").color, data.fill, "fill")
            sameColor(findChild(enabled, "buttonLabel").color, data.label, "label")
            verify(!findChild(enabled, "buttonVeil").visible)
            sameColor(findChild(disabled, "buttonSurface").color, data.disabled, "disabled fill")
            sameColor(findChild(disabled, "buttonLabel").color, data.disabledLabel, "disabled label")
            const veil = findChild(disabled, "buttonVeil")
            compare(veil.visible, data.veil !== "")
            if (data.veil !== "")
                sameColor(veil.color, data.veil, "veil")
        }

        function test_dialogFrameAndRadius_data() {
            return [
                { tag: "basic", preset: "basic", theme: "", backdrop: "#66000000", panel: "#fefefe", radius: 4 },
                { tag: "classic dark", preset: "classic", theme: "", backdrop: "#cc303030", panel: "#080808", radius: 0 },
                { tag: "classic light", preset: "classic", theme: "light", backdrop: "#ccd8d8d8", panel: "#f8f8f8", radius: 0 },
                { tag: "modern light", preset: "modern", theme: "", backdrop: "#66000000", panel: "#202020", radius: 0 },
                { tag: "modern dark", preset: "modern", theme: "dark", backdrop: "#66ffffff", panel: "#202020", radius: 0 },
            ]
        }
        function test_dialogFrameAndRadius(data) {
            Testing.setPreset(data.preset)
            Testing.setTheme(data.theme)
            sameColor(GS.Design.dialog.backdrop, data.backdrop, "backdrop")
            sameColor(GS.Design.dialog.panel, data.panel, "panel")
            sameColor(GS.Design.dialog.progressBackdrop, data.backdrop, "progress backdrop")
            compare(GS.Design.button.radius, data.radius)
            const dialog = createTemporaryObject(alertComponent, root)
            sameColor(findChild(dialog, "WidgetGeneralDialog_background").color, data.backdrop, "drawn backdrop")
            sameColor(findChild(dialog, "WidgetGeneralDialog_panel").color, data.panel, "drawn panel")
            compare(findChild(dialog, "WidgetGeneralDialog_panel").radius, 20)
        }

        function test_brandTonesTheProgressBackdrop() {
            Testing.setBrand('{"preloader_tone": "#80123456"}', '{}')
            sameColor(GS.Design.dialog.progressBackdrop, "#80123456", "progress backdrop")
            sameColor(GS.Design.dialog.backdrop, "#66000000", "dialog backdrop")
        }

        // A preset text the design does not know exactly is basic through and through.
        function test_unknownPresetIsBasic() {
            Testing.setBrand('{"preset": "Basic"}', '{}')
            compare(GS.Design.preset, "basic")
            compare(GS.Design.alert.errorFirst, false)
            compare(GS.Design.alert.secondaryOutlined, true)
            compare(GS.Design.button.radius, 4)
            compare(GS.Design.controls.dotsRound, true)
            sameColor(GS.Design.dialog.panel, "#fefefe", "panel")
            sameColor(GS.Design.button.fill, "#ff1e1e", "button")
            // Titles keep their design height: the basic name style is 40 px, 35 px apart.
            compare(GS.Design.alert.titleStyle.font.pixelSize, 40)
            compare(GS.Design.alert.titleStyle.lineHeight, 35)
        }

        function test_alertLayoutOrder_data() {
            return [
                { tag: "basic", preset: "basic", errorFirst: false, alignment: Text.AlignLeft, outlined: true },
                { tag: "classic", preset: "classic", errorFirst: true, alignment: Text.AlignHCenter, outlined: false },
                { tag: "modern", preset: "modern", errorFirst: true, alignment: Text.AlignHCenter, outlined: false },
            ]
        }
        function test_alertLayoutOrder(data) {
            Testing.setPreset(data.preset)
            const dialog = createTemporaryObject(alertComponent, root, { alert: { isError: true, secondaryButtonText: "Отмена" } })
            const title = findChild(dialog, "alertTitle")
            const error = findChild(dialog, "alertErrorLabel")
            verify(title !== null && error !== null)
            const titleY = title.mapToItem(root, 0, 0).y
            const errorY = error.mapToItem(root, 0, 0).y
            compare(errorY < titleY, data.errorFirst)
            compare(error.horizontalAlignment, data.alignment)
            const second = findChild(dialog, "alertSecondButton")
            // The outlined button has no fill of its own.
            compare(Qt.colorEqual(findChild(second, "buttonSurface").color, "transparent"), data.outlined)
        }

        // Title lines stand as far apart as the design says, not as the font
        // would; only glyphs that would touch across lines push them apart.
        function test_titleLineHeight_data() {
            const plain = "ЭТОТ ТЕКСТ НАМНОГО ШИРЕ ОКНА И НЕ ВЛЕЗЕТ В ОКНО НИКАК"
            const accented = "ЙЁЙЁЙЁЙЁЙЁЙЁЙЁЙЁЙЁ ЙЁЙЁЙЁЙЁЙЁЙЁЙЁЙЁЙЁ ЙЁЙЁЙЁЙЁЙЁЙЁЙЁЙЁЙЁ"
            return [
                { tag: "basic", preset: "basic", size: 40, lineHeight: 35, title: plain, apart: false },
                { tag: "classic", preset: "classic", size: 50, lineHeight: 50, title: plain, apart: false },
                { tag: "modern", preset: "modern", size: 42, lineHeight: 40, title: plain, apart: false },
                { tag: "basic, accents under letters", preset: "basic", size: 40, lineHeight: 35, title: accented, apart: true },
            ]
        }
        function test_titleLineHeight(data) {
            Testing.setPreset(data.preset)
            const dialog = createTemporaryObject(alertComponent, root, { alert: { title: data.title } })
            const brief = createTemporaryObject(alertComponent, root, { alert: { title: "Да" } })
            const title = findChild(dialog, "alertTitle")
            const oneLine = findChild(brief, "alertTitle")
            compare(title.font.pixelSize, data.size)
            compare(title.lineHeightMode, Text.FixedHeight)
            verify(title.lineCount >= 2, "lines: " + title.lineCount)
            compare(oneLine.lineCount, 1)
            if (data.apart) {
                verify(title.lineHeight > data.lineHeight, "line height " + title.lineHeight)
                verify(title.lineHeight < 1.2 * data.size, "line height " + title.lineHeight)
                return
            }
            compare(title.lineHeight, data.lineHeight)
            // Every further line adds the design's line height.
            compare(title.contentHeight - oneLine.contentHeight, (title.lineCount - 1) * data.lineHeight)
        }

        function test_textsReadOnTheirPanel_data() {
            const rows = []
            const presets = ["basic", "classic", "modern"]
            const themes = ["light", "dark"]
            for (let p = 0; p < presets.length; ++p)
                for (let t = 0; t < themes.length; ++t)
                    rows.push({ tag: presets[p] + " " + themes[t], preset: presets[p], theme: themes[t] })
            return rows
        }
        function test_textsReadOnTheirPanel(data) {
            Testing.setPreset(data.preset)
            Testing.setTheme(data.theme)
            const panel = GS.Design.dialog.panel
            const texts = {
                "alert error label": GS.Design.alert.errorStyle.color,
                "alert title": GS.Design.alert.titleStyle.color,
                "alert message": GS.Design.alert.messageStyle.color,
                "typed text": GS.Design.field.textStyle.color,
                "field hint": GS.Design.field.hintStyle.color,
                "field error line": GS.Design.field.errorLineStyle.color,
                "field error line, error look": GS.Design.field.errorLineErrorStyle.color,
                "outlined button": GS.Design.button.outline,
            }
            for (const what in texts)
                verify(contrast(texts[what], panel) >= 4.5, what + ": " + texts[what] + " on " + panel + " is " + contrast(texts[what], panel).toFixed(2) + ":1")
            verify(contrast(GS.Design.dialog.closeIcon, panel) >= 3, "close icon on its panel")
        }

        function test_preloader_data() {
            return [
                { tag: "default dots", file: "", kind: "dots", dots: true, image: false },
                { tag: "gif", file: "https://cdn.example/brand/loader.gif", kind: "dots", dots: true, image: false },
                { tag: "missing png", file: "https://cdn.example/brand/loader.png", kind: "none", dots: false, image: false },
                { tag: "svg", file: "https://cdn.example/brand/dish_stub.svg", kind: "svg", dots: false, image: true },
            ]
        }
        function test_preloader(data) {
            Testing.setBrand(data.file === "" ? '{}' : JSON.stringify({ preloader_file: data.file }), '{}')
            compare(GS.Design.preloader.kind, data.kind)
            const indicator = createTemporaryObject(preloaderComponent, root)
            compare(findChild(indicator, "dots").visible, data.dots)
            compare(findChild(indicator, "preloaderImage").visible, data.image)
        }

        // A preset, theme, language style and text change reaches views already shown.
        function test_runtimeSwitch() {
            const dialog = createTemporaryObject(alertComponent, root)
            const button = findChild(dialog, "alertButton")
            const label = findChild(button, "buttonLabel")
            const surface = findChild(button, "buttonSurface")
            const before = label.text
            compare(before, GS.Tr.capsTexts.alertAccept)
            Testing.setBrand('{"design_config_basic": {"languages": {"ru": {"medium": {"font_family": "Pragmatica", "size": 30, "weight": 600}}}}}',
                             '{"alertAccept": "Хорошо"}')
            compare(label.text, "ХОРОШО")
            verify(label.text !== before)
            compare(label.font.pixelSize, 30)
            sameColor(surface.color, "#ff1e1e", "basic fill")
            Testing.setPreset("modern")
            tryVerify(function () { return Qt.colorEqual(surface.color, "#ffdc60") }, 1000, "modern fill")
            sameColor(findChild(dialog, "WidgetGeneralDialog_panel").color, "#202020", "modern panel")
            // The language style belongs to the basic block only.
            compare(label.font.pixelSize, 20)
            Testing.setTheme("dark")
            tryVerify(function () { return Qt.colorEqual(surface.color, "#cb552a") }, 1000, "modern dark fill")
        }
    }
}
