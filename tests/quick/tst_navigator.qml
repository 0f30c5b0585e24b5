import QtQuick
import QtQuick.Controls
import QtTest
import GuestScreen as GS

// Pages over the home screen: a pushed page answers its caller when popped.
Item {
    id: root
    width: 800
    height: 600

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Rectangle { color: "black" }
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
            compare(stack.popExit, GS.ToolsNavigator.slideRoute.exit)
            tryCompare(stack, "depth", 2)
            GS.ToolsNavigator.pop()
            compare(stack.popExit, GS.ToolsNavigator.fadeRoute.exit)
            tryCompare(stack, "depth", 1)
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
