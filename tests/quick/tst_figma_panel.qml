import QtQuick
import QtTest
import GuestScreen as GS
import "qrc:/GuestScreen/figma"

// The mock-up's panel is made when first shown and then kept: hidden and
// shown again it is the same panel, with its controls working.
Item {
    id: root
    width: 1024
    height: 768

    Component {
        id: toolsComponent
        WidgetToolsFigma {
            anchors.fill: parent
            Rectangle { anchors.fill: parent; color: "white" }
        }
    }

    // The switch is the display's own stored setting, shared by every model.
    GS.FigmaOverlayModel {
        id: figma
    }

    TestCase {
        name: "FigmaPanel"
        when: windowShown

        function init() { figma.setEnabled(false) }
        function cleanup() { figma.setEnabled(false) }

        function test_panelIsMadeWhenShownAndKept() {
            const tools = createTemporaryObject(toolsComponent, root)
            compare(findChild(tools, "figmaPanel"), null)
            tools.model.setEnabled(true)
            tools.model.showControls()
            tryVerify(function () { return findChild(tools, "figmaPanel") !== null })
            const panel = findChild(tools, "figmaPanel")
            verify(panel.visible)
            compare(panel.width, root.width)
            compare(panel.mapToItem(root, 0, panel.height).y, root.height)

            mouseClick(findChild(tools, "figmaHide"))
            verify(!panel.visible)
            const show = findChild(tools, "figmaShow")
            verify(show.visible)
            mouseClick(show)
            verify(panel.visible)
            compare(findChild(tools, "figmaPanel"), panel)

            tools.model.setEnabled(false)
            verify(!panel.visible)
        }
    }
}
