import QtQuick
import GuestScreen as GS
import ".."

// The brand's preloader picture when it names one, else four dots in a
// 2 x 2 grid turning once a second.
Item {
    id: root

    // "image", "svg", "none" or "dots", decided from the design's preloader file.
    readonly property var preloader: GS.Design.preloader
    property bool imageFailed: false

    implicitWidth: 30 * GS.Scale.w
    implicitHeight: 30 * GS.Scale.h

    Image {
        objectName: "preloaderImage"
        anchors.centerIn: parent
        visible: (root.preloader.kind === "image" && !root.imageFailed) || root.preloader.kind === "svg"
        source: visible ? root.preloader.source : ""
        onStatusChanged: if (status === Image.Error) root.imageFailed = true
    }

    Item {
        id: dots
        objectName: "dots"
        readonly property real dot: 12 * GS.Scale.h
        visible: root.preloader.kind === "dots" || (root.preloader.kind === "image" && root.imageFailed)
        anchors.centerIn: parent
        width: dot * 2 + 6 * GS.Scale.w
        height: dot * 2 + 12 * GS.Scale.h
        Grid {
            anchors.centerIn: parent
            columns: 2
            rowSpacing: 12 * GS.Scale.h
            columnSpacing: 6 * GS.Scale.w
            Repeater {
                model: 4
                Rectangle {
                    width: dots.dot
                    height: dots.dot
                    radius: GS.Design.controls.dotsRound ? width / 2 : 0
                    color: GS.Design.controls.dots
                }
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: dots.visible
        }
    }
}
