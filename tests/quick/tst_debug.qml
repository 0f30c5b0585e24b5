import QtQuick
import QtTest
import GuestScreen as GS
import "qrc:/GuestScreen/widgets"
import "qrc:/GuestScreen/debug"

// The developer tools: the bug icon over a screen, the payload viewer and
// the log viewer, in the real scene.
Item {
    id: root
    width: 1024
    height: 768

    GS.PageStack {
        id: stack
        anchors.fill: parent
        Rectangle { anchors.fill: parent; color: "white" }
    }
    Component {
        id: overlayComponent
        Item {
            anchors.fill: parent
            property alias overlay: overlay
            DebugOverlay { id: overlay }
        }
    }
    DialogLayer { id: layer }
    Flushbar { id: bar }

    TestCase {
        name: "DebugTools"
        when: windowShown

        function initTestCase() { GS.ToolsNavigator.stack = stack }
        function init() { Testing.setDebugEnabled(true) }
        function cleanup() {
            GS.ToolsNavigator.popAll()
            tryCompare(stack, "depth", 1)
            Testing.setDebugEnabled(false)
            Testing.setContext("")
        }

        function makeOverlay(screen) {
            const host = createTemporaryObject(overlayComponent, root)
            host.overlay.screen = screen
            return findChild(host, "debugOverlayIcon")
        }
        // Pages take input once their transition is over.
        function topPage() {
            tryCompare(stack, "busy", false)
            return stack.currentItem
        }

        // 32 px symbol with 4 px around it, 4 px from the bottom-right corner, at 60 %.
        function test_iconPlacement() {
            const icon = makeOverlay("home")
            verify(icon.visible)
            compare(icon.width, 40)
            compare(icon.x + icon.width, root.width - 4)
            compare(icon.y + icon.height, root.height - 4)
            compare(icon.opacity, 0.6)
            Testing.setDebugEnabled(false)
            verify(!icon.visible)
        }

        // Black for basic, white for classic and modern, flipped where it
        // would vanish into the order screen behind it.
        function test_iconColours_data() {
            return [
                { tag: "basic light", preset: "basic", theme: "light", icon: "black" },
                { tag: "basic dark", preset: "basic", theme: "dark", icon: "white" },
                { tag: "classic light", preset: "classic", theme: "light", icon: "black" },
                { tag: "classic dark", preset: "classic", theme: "dark", icon: "white" },
                { tag: "modern light", preset: "modern", theme: "light", icon: "white" },
                { tag: "modern dark", preset: "modern", theme: "dark", icon: "white" },
            ]
        }
        function test_iconColours(data) {
            Testing.setPreset(data.preset)
            Testing.setTheme(data.theme)
            const icon = GS.Design.debugOverlay.icon
            const background = GS.Design.debugOverlay.background
            Testing.resetDesign()
            verify(Qt.colorEqual(icon, data.icon), icon)
            verify(Qt.colorEqual(background, Qt.rgba(icon.r, icon.g, icon.b, 31 / 255)), background)
        }

        function test_tapShowsTheScreensData() {
            Testing.setContext('{"terminalId": "T-9", "orderOpened": true}')
            const icon = makeOverlay("home")
            mouseClick(icon)
            tryCompare(stack, "depth", 2)
            const page = topPage()
            compare(page.objectName, "screenDebugData")
            compare(findChild(page, "debugDataTitle").text, "ScreenHome")
            const tree = findChild(page, "widgetDebugData")
            tryVerify(function () { return tree.tree.items.length === 4 })
            compare(tree.tree.titleSize, 20)
            compare(tree.tree.valueSize, 16)
        }

        // The dialog frame's icon has no data to show.
        function test_tapWithoutDataDoesNothing() {
            const icon = makeOverlay("")
            mouseClick(icon)
            wait(50)
            compare(stack.depth, 1)
        }

        // The long press leads to the debug settings, behind the settings PIN;
        // with no PIN configured anywhere they stay shut.
        function test_longPressOpensTheSettingsBehindThePin_data() {
            return [{ tag: "no PIN", pin: "" }, { tag: "PIN", pin: "2580" }]
        }
        function test_longPressOpensTheSettingsBehindThePin(data) {
            Testing.setSettingsPin(data.pin)
            const icon = makeOverlay("home")
            function pinFrame() {
                const frame = findChild(layer, "WidgetGeneralDialog_settings_pin")
                return frame !== null && frame.visible ? frame : null
            }
            mousePress(icon)
            tryVerify(function () { return pinFrame() !== null })
            mouseRelease(icon)
            compare(stack.depth, 1)
            compare(findChild(pinFrame(), "pinError").label, data.pin === "" ? "Пинкод не настроен" : "")
            keyClick(Qt.Key_Escape)
            tryVerify(function () { return pinFrame() === null })
            compare(stack.depth, 1)
            Testing.setSettingsPin("")
        }

        function test_dragHidesTheIconUntilTheScreenIsMadeAgain() {
            const icon = makeOverlay("home")
            mouseDrag(icon, 20, 20, -120, -60)
            tryCompare(icon, "visible", false)
            compare(stack.depth, 1)
            verify(makeOverlay("home").visible)
        }

        function test_searchHighlightsAndShareWritesWhatItLeaves() {
            Testing.setContext('{"terminalId": "T-9", "orderOpened": true}')
            GS.ToolsNavigator.openDebugData(GS.DebugTools.payloadOf("home"))
            tryCompare(stack, "depth", 2)
            const page = topPage()
            const tree = findChild(page, "widgetDebugData").tree
            const input = findChild(page, "debugSearchInput")
            input.forceActiveFocus()
            keyClick(Qt.Key_O, Qt.ShiftModifier)
            keyClick(Qt.Key_R)
            keyClick(Qt.Key_D)
            tryCompare(tree, "search", "ord")
            const context = tree.items[2]
            verify(context.background.a > 0)
            const opened = context.children.filter(function (v) { return v.html.indexOf("background-color") >= 0 })
            compare(opened.length, 1)
            verify(opened[0].html.indexOf("orderOpened") < 0)
            Testing.clearClipboard()
            mouseClick(findChild(page, "debugShare"))
            const path = Testing.shareFolder() + "/debug.txt"
            compare(Testing.clipboard(), path)
            compare(Testing.fileText(path), "\nScreenHome:\norderOpened: true")
            verify(Testing.lastNotification().indexOf(path) >= 0)
        }

        function test_listsOpenWithATap() {
            Testing.setContext('{"terminalId": "T-9", "greetingPromoImages": ["a", "b", "c"]}')
            GS.ToolsNavigator.openDebugData(GS.DebugTools.payloadOf("home"))
            tryCompare(stack, "depth", 2)
            const page = topPage()
            const tree = findChild(page, "widgetDebugData").tree
            const list = function () {
                return tree.items[2].children.filter(function (v) { return v.kind === "list" && v.html.indexOf("greetingPromoImages") === 0 })[0]
            }
            compare(list().open, false)
            const names = findChildren(page, "debugListName")
            const name = names.filter(function (n) { return n.visible && n.children[0].text.indexOf("greetingPromoImages") >= 0 })[0]
            mouseClick(name)
            tryCompare(list(), "open", true)
            compare(list().children.length, 3)
        }

        function findChildren(item, name) {
            let out = []
            if (item.objectName === name)
                out.push(item)
            for (let i = 0; i < item.children.length; ++i)
                out = out.concat(findChildren(item.children[i], name))
            return out
        }
    }

    TestCase {
        name: "LogViewer"
        when: windowShown

        // Each test marks its own lines: the running session's history keeps the earlier ones.
        property int run: 0
        property string tag

        function initTestCase() { GS.ToolsNavigator.stack = stack }
        function cleanup() {
            GS.ToolsNavigator.popAll()
            tryCompare(stack, "depth", 1)
            // The notification line lies over the page's buttons while shown.
            bar.dismiss()
        }

        function openViewer() {
            run += 1
            tag = "quick" + run
            Testing.log("Request => [GET http://h/api/" + tag + "] headers[{}] data[]")
            Testing.log("Request <= [GET http://h/api/" + tag + "] code[404] headers[{}] data[{\"detail\":\"" + tag + "-404\"}]")
            Testing.log("ToolsStorage Request => " + tag + "-store data")
            Testing.log(tag + " plain line")
            GS.ToolsNavigator.openLogs(["Request", "ToolsStorage", ""])
            tryCompare(stack, "depth", 2)
            tryCompare(stack, "busy", false)
            const page = stack.currentItem
            compare(page.objectName, "screenLogs")
            return page
        }
        function rowTexts(page) {
            const list = findChild(page, "logsList")
            const out = []
            for (let i = 0; i < list.count; ++i)
                out.push(page.logs.data(page.logs.index(i, 0), Qt.UserRole + 4))
            return out
        }
        function chip(page, text) { return findChild(page, "logsChip_" + text) }

        function test_chipsIncludeAndExclude() {
            const page = openViewer()
            const shows = function (text) { return rowTexts(page).some(function (r) { return r.indexOf(text) >= 0 }) }
            // Requests only at first.
            verify(shows(tag + "-404") || shows("/api/" + tag))
            verify(!shows(tag + " plain line"))
            compare(chip(page, "Request").color, Qt.color("#4caf50"))
            mouseClick(chip(page, "Request"))
            tryVerify(function () { return shows(tag + " plain line") })
            compare(chip(page, "Request").color.a, 0)
            // A long press excludes; its release is no tap. Chips are made
            // anew on every change, so the release goes to the same place.
            const store = chip(page, "ToolsStorage")
            const at = store.mapToItem(page, store.width / 2, store.height / 2)
            mousePress(page, at.x, at.y)
            tryVerify(function () { return Qt.colorEqual(chip(page, "ToolsStorage").color, "#f44336") })
            mouseRelease(page, at.x, at.y)
            wait(50)
            verify(Qt.colorEqual(chip(page, "ToolsStorage").color, "#f44336"))
            verify(!shows(tag + "-store"))
            verify(shows(tag + " plain line"))
        }

        function test_searchNarrowsAndHighlights() {
            const page = openViewer()
            mouseClick(chip(page, "Request"))
            const input = findChild(page, "logsSearch").inputItem
            input.forceActiveFocus()
            input.text = tag.toUpperCase() + " PLAIN"
            tryCompare(page.logs, "search", tag + " plain")
            tryCompare(page.logs, "count", 1)
            verify(rowTexts(page)[0].indexOf("<b>" + tag + " plain</b>") >= 0)
        }

        // A tap opens an entry (copy and share buttons), a long press copies its line.
        function test_tapOpensLongPressCopies() {
            const page = openViewer()
            const list = findChild(page, "logsList")
            tryVerify(function () { return list.itemAtIndex(0) !== null })
            const entry = list.itemAtIndex(0)
            const text = findChild(entry, "logsEntryText")
            mouseClick(text)
            tryVerify(function () { return findChild(list.itemAtIndex(0), "logsCopy").visible })
            Testing.clearClipboard()
            mousePress(text)
            tryVerify(function () { return Testing.clipboard().length > 0 })
            mouseRelease(text)
            compare(Testing.lastNotification(), "Скопировано")
            verify(Testing.clipboard().indexOf("Request") >= 0)
        }

        function test_exportCancelledWritesNothing() {
            const page = openViewer()
            const before = Testing.lastNotification()
            mouseClick(findChild(page, "logsExport"))
            let dialog = null
            tryVerify(function () { dialog = findChild(layer, "dialogFileSave"); return dialog !== null })
            tryCompare(findChild(layer, "WidgetGeneralDialog_file_save"), "opacity", 1)
            const path = findChild(dialog, "fileSavePath").text
            verify(/\/logs-\d+\.txt$/.test(path))
            mouseClick(findChild(dialog, "fileSaveCancel"))
            tryVerify(function () { return findChild(layer, "dialogFileSave") === null })
            verify(!Testing.fileExists(path))
            compare(Testing.lastNotification(), before)
        }

        function test_exportSavesEveryLine() {
            const page = openViewer()
            mouseClick(findChild(page, "logsExport"))
            let dialog = null
            tryVerify(function () { dialog = findChild(layer, "dialogFileSave"); return dialog !== null })
            tryCompare(findChild(layer, "WidgetGeneralDialog_file_save"), "opacity", 1)
            const path = findChild(dialog, "fileSavePath").text
            mouseClick(findChild(dialog, "fileSaveConfirm"))
            tryVerify(function () { return Testing.fileExists(path) })
            compare(Testing.lastNotification(), "Saved")
            const text = Testing.fileText(path)
            verify(text.indexOf(tag + " plain line") >= 0)
            verify(text.indexOf("Logs End") >= 0)
        }
    }
}
