pragma Singleton
import QtQuick
import GuestScreen as GS

// Page navigation of the inner application view, and modal dialogs for
// views. The root view hands over its page stack; pages are pushed with a
// fade or an iOS-style slide and leave the way they came in; `push` answers
// with a promise of the page's result.
QtObject {
    id: navigator

    property PageStack stack: null
    // One entry per pushed page: its caller's resolve and its route's key.
    property var pending: []
    property var dialogs: ({})

    function push(component, properties) {
        return pushWith(component, properties, fadeRoute)
    }
    function pushCupertino(component, properties) {
        return pushWith(component, properties, slideRoute)
    }
    function pop(result) {
        if (!canPop())
            return
        const entry = pending.pop()
        stack.pop()
        GS.Navigator.pageClosed(entry.route)
        entry.resolve(result)
    }
    // Closes every dialog too, as the services' clearBackStack does.
    function clearBackStack() {
        GS.Navigator.clearBackStack()
    }
    function popAll() {
        while (canPop())
            pop(undefined)
    }
    // The developer pages. The payload viewer for a payload
    // (DebugTools.homePayload()…); the log viewer with its filter chips.
    function openDebugData(payload) {
        return push(Qt.resolvedUrl("debug/ScreenDebugData.qml"), { payload: payload })
    }
    function openLogs(chips) {
        return pushCupertino(Qt.resolvedUrl("debug/ScreenLogs.qml"), { chips: chips })
    }
    // The bug icon's long press and the order title's debug button: the
    // debug settings screen, once the settings PIN was entered.
    function openDebugSettings() {
        GS.DebugTools.openSettings()
    }
    function canPop() {
        return stack !== null && stack.depth > 1 && pending.length > 0
    }

    // Shows `content` (a Component, or a QML file of the module such as
    // "widgets/WidgetAlert.qml") in the general dialog frame under
    // `routeName`; the promise settles with the dialog's result: what the
    // content closed it with (its `finished` signal), true for a tap outside
    // or on the close icon, null for the back action.
    function showDialog(content, routeName, isCancelable, properties) {
        return new Promise(function (resolve) {
            const id = GS.Navigator.openDialog(content, properties || {}, routeName, isCancelable !== false)
            dialogs[id] = resolve
        })
    }

    readonly property Connections debugSettings: Connections {
        target: GS.DebugTools
        function onSettingsRequested() { navigator.pushCupertino(Qt.resolvedUrl("debug/ScreenDebug.qml"), {}) }
        function onDataRequested(payload) { navigator.openDebugData(payload) }
    }

    readonly property Connections dialogResults: Connections {
        target: GS.Navigator
        function onBackStackClearRequested() { navigator.popAll() }
        function onDialogFinished(id, result, byMainButton) {
            const resolve = navigator.dialogs[id]
            if (resolve === undefined)
                return
            delete navigator.dialogs[id]
            resolve(result)
        }
    }

    function pushWith(component, properties, route) {
        return new Promise(function (resolve) {
            if (stack === null) {
                resolve(undefined)
                return
            }
            // Pages reach their navigator through this property: the module's
            // singleton is not reliably resolvable from a pushed page.
            const withNavigator = Object.assign({}, properties || {})
            withNavigator.navigator = navigator
            if (stack.push(component, withNavigator, route) === null) {
                resolve(undefined)
                return
            }
            pending.push({ resolve: resolve, route: GS.Navigator.pageOpened(component) })
        })
    }

    // How pages come in and leave (see PageStack).
    readonly property QtObject fadeRoute: QtObject {
        readonly property string property: "opacity"
        readonly property real hidden: 0
        readonly property real shown: 1
        readonly property int duration: 300
        readonly property int enterEasing: Easing.Linear
        readonly property int exitEasing: Easing.Linear
    }
    readonly property QtObject slideRoute: QtObject {
        readonly property string property: "x"
        readonly property real hidden: navigator.stack ? navigator.stack.width : 0
        readonly property real shown: 0
        readonly property int duration: 300
        readonly property int enterEasing: Easing.OutCubic
        readonly property int exitEasing: Easing.InCubic
    }
}
