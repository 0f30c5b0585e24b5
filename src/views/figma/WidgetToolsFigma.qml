import QtQuick
import GuestScreen as GS

// The design mock-up over a page: while switched on in the debug settings,
// the page is narrowed to the mock-up's device width and the mock-up frame
// lies over it, half transparent, with a red panel to move it and fade it.
// Touches pass through the frame to the page.
Item {
    id: root

    // The wrapped page.
    default property alias content: page.data
    property alias model: figma

    GS.FigmaOverlayModel {
        id: figma
    }

    Item {
        id: page
        objectName: "figmaPage"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: figma.enabled ? figma.columnWidth : parent.width
        clip: figma.enabled
    }

    Item {
        anchors.fill: parent
        clip: true
        visible: figma.enabled && figma.hasImage

        GS.FigmaFrame {
            objectName: "figmaFrame"
            anchors.horizontalCenter: parent.horizontalCenter
            y: figma.topOffset
            width: figma.frameWidth
            height: figma.frameHeight
            opacity: figma.opacity
            image: figma.frame
        }
    }

    // Loaded when first shown (see FigmaPanel.qml), then kept.
    Loader {
        id: panel
        readonly property bool shown: figma.enabled && figma.controlsShown
        function loadOnce() {
            if (shown && status === Loader.Null)
                setSource(Qt.resolvedUrl("FigmaPanel.qml"), { model: figma })
        }
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: shown
        onShownChanged: loadOnce()
        Component.onCompleted: loadOnce()
    }

    FigmaArrowButton {
        objectName: "figmaShow"
        tint: figma.textColor
        visible: figma.enabled && !figma.controlsShown
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        turn: 90
        onReleased: figma.showControls()
    }
}
