pragma Singleton
import QtQuick
import QtQuick.Controls

// Page navigation of the inner application view. The root view hands over
// its page stack; pages are pushed with a fade (FadeRoute) or an iOS-style
// slide, and `push` answers with a promise of the page's result.
QtObject {
    id: navigator

    property StackView stack: null
    property var pending: []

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
        entry.resolve(result)
    }
    function clearBackStack() {
        while (canPop())
            pop(undefined)
    }
    function canPop() {
        return stack !== null && stack.depth > 1 && pending.length > 0
    }

    function pushWith(component, properties, transition) {
        return new Promise(function (resolve) {
            if (stack === null) {
                resolve(undefined)
                return
            }
            stack.pushEnter = transition.enter
            stack.popExit = transition.exit
            stack.push(component, properties || {})
            pending.push({ resolve: resolve })
        })
    }

    readonly property QtObject fadeRoute: QtObject {
        readonly property Transition enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300 }
        }
        readonly property Transition exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 300 }
        }
    }
    readonly property QtObject slideRoute: QtObject {
        readonly property Transition enter: Transition {
            XAnimator { from: navigator.stack ? navigator.stack.width : 0; to: 0; duration: 300; easing.type: Easing.OutCubic }
        }
        readonly property Transition exit: Transition {
            XAnimator { from: 0; to: navigator.stack ? navigator.stack.width : 0; duration: 300; easing.type: Easing.InCubic }
        }
    }
}
