import QtQuick

// The pages of the inner application view: the home screen at the bottom
// (the stack's declared child), developer pages pushed over it. A page comes
// in with its route's animation and leaves with the same route reversed;
// once a page is in, the pages under it are hidden, as they are covered.
//
// Qt Quick Controls' StackView did this, but that module and its styles
// (about 5 MB of code and type data) were then loaded at every start for
// pages that a guest never sees.
//
// A route is an object with `property` (the animated property), `hidden`
// and `shown` (its values off and on the screen), `duration`, and
// `enterEasing`/`exitEasing` (Easing types).
Item {
    id: stack

    default property alias base: bottom.data
    readonly property int depth: 1 + entries.length
    readonly property bool busy: entering.running || leaving.running
    readonly property Item currentItem: entries.length > 0 ? entries[entries.length - 1].item
                                                           : (bottom.children.length > 0 ? bottom.children[0] : null)
    // The route of the page that left last.
    property QtObject leavingRoute: null

    // One entry per pushed page: {item, route}. Replaced, never changed in
    // place, so that bindings on depth and currentItem follow.
    property var entries: []
    property Item outgoing: null

    // Pushes `component` (a Component or the address of a QML file) with
    // `properties`; answers the page, or null when it could not be made.
    function push(component, properties, route) {
        settle()
        const made = component && component.createObject !== undefined ? component : Qt.createComponent(component)
        if (made.status !== Component.Ready) {
            console.warn("PageStack: cannot make the page:", made.errorString())
            return null
        }
        const initial = Object.assign({}, properties || {})
        initial[route.property] = route.hidden
        const item = made.createObject(stack, initial)
        if (item === null) {
            console.warn("PageStack: cannot make the page:", made.errorString())
            return null
        }
        item.width = Qt.binding(function () { return stack.width })
        item.height = Qt.binding(function () { return stack.height })
        entries = entries.concat([{ item: item, route: route }])
        run(entering, item, route, route.hidden, route.shown, route.enterEasing)
        return item
    }

    // Takes the top page off; false when only the home screen is left.
    function pop() {
        if (entries.length === 0)
            return false
        settle()
        const entry = entries[entries.length - 1]
        entries = entries.slice(0, entries.length - 1)
        if (entries.length > 0)
            entries[entries.length - 1].item.visible = true
        else
            bottom.visible = true
        outgoing = entry.item
        leavingRoute = entry.route
        run(leaving, entry.item, entry.route, entry.route.shown, entry.route.hidden, entry.route.exitEasing)
        return true
    }

    function run(animation, item, route, from, to, easing) {
        animation.target = item
        animation.property = route.property
        animation.from = from
        animation.to = to
        animation.duration = route.duration
        animation.easing.type = easing
        animation.start()
    }
    // Ends any running animation at once, so the next one starts from a
    // settled stack.
    function settle() {
        if (entering.running)
            entering.complete()
        if (leaving.running)
            leaving.complete()
        afterEntering()
        afterLeaving()
    }
    function afterEntering() {
        if (entering.running)
            return
        const top = entries.length - 1
        for (let i = 0; i < top; ++i)
            entries[i].item.visible = false
        bottom.visible = top < 0
    }
    function afterLeaving() {
        if (leaving.running || outgoing === null)
            return
        const item = outgoing
        outgoing = null
        item.destroy()
    }

    Item {
        id: bottom
        anchors.fill: parent
    }
    NumberAnimation {
        id: entering
        onStopped: stack.afterEntering()
    }
    NumberAnimation {
        id: leaving
        onStopped: stack.afterLeaving()
    }
}
