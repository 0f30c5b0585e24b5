import QtQuick
import QtTest
import GuestScreen as GS

// Pages over the home screen: a pushed page answers its caller when popped.
Item {
    id: root
    width: 800
    height: 600

    GS.PageStack {
        id: stack
        anchors.fill: parent
        Rectangle { anchors.fill: parent; color: "black" }
    }
    Component {
        id: page
        Rectangle { color: "white" }
    }

    TestCase {
        name: "ToolsNavigator"
        when: windowShown

        function initTestCase() { GS.ToolsNavigator.stack = stack }

        function test_popAnswersThePush() {
            let answer = "none"
            GS.ToolsNavigator.push(page).then(function (r) { answer = r })
            compare(stack.depth, 2)
            GS.ToolsNavigator.pop("done")
            tryCompare(stack, "depth", 1)
            tryVerify(function () { return answer === "done" })
            // Nothing to pop: the home screen stays.
            GS.ToolsNavigator.pop("again")
            compare(stack.depth, 1)
        }

        // Each page leaves with the transition it came in with.
        function test_eachPagePopsWithItsOwnTransition() {
            GS.ToolsNavigator.push(page)
            GS.ToolsNavigator.pushCupertino(page)
            GS.ToolsNavigator.pop()
            compare(stack.leavingRoute, GS.ToolsNavigator.slideRoute)
            tryCompare(stack, "depth", 2)
            GS.ToolsNavigator.pop()
            compare(stack.leavingRoute, GS.ToolsNavigator.fadeRoute)
            tryCompare(stack, "depth", 1)
        }

        // Covered pages are not drawn; the page beneath shows again as the top one leaves.
        function test_coveredPagesAreHidden() {
            const home = stack.currentItem
            GS.ToolsNavigator.pushCupertino(page)
            const first = stack.currentItem
            GS.ToolsNavigator.push(page)
            tryCompare(stack, "busy", false)
            verify(!home.visible)
            verify(!first.visible)
            compare(stack.currentItem.opacity, 1)
            compare(first.x, 0)
            GS.ToolsNavigator.pop()
            verify(first.visible)
            GS.ToolsNavigator.pop()
            verify(home.visible)
            tryCompare(stack, "depth", 1)
            tryCompare(stack, "busy", false)
            compare(stack.currentItem, home)
        }

        // A page that cannot be made answers at once and leaves the stack as it was.
        function test_pageThatCannotBeMade() {
            let answer = "none"
            ignoreWarning(/PageStack: cannot make the page/)
            GS.ToolsNavigator.push(Qt.resolvedUrl("NoSuchPage.qml")).then(function (r) { answer = r })
            compare(stack.depth, 1)
            tryVerify(function () { return answer === undefined })
            GS.ToolsNavigator.pop("again")
            compare(stack.depth, 1)
        }

        function test_clearBackStack() {
            GS.ToolsNavigator.push(page)
            GS.ToolsNavigator.pushCupertino(page)
            compare(stack.depth, 3)
            GS.ToolsNavigator.clearBackStack()
            tryCompare(stack, "depth", 1)
        }
    }
}
