import QtQuick
import GuestScreen as GS
import "designed"

// The position indicator of both carousels: nothing for one entry, dots
// below six, "3 / 8" from six. Kind, text and colours come decided.
Item {
    id: root

    property int count: 0
    property int index: 0
    property int kind: GS.CarouselPager.None
    property string text: ""
    property var look

    implicitWidth: kind === GS.CarouselPager.Dots ? dots.width : kind === GS.CarouselPager.Text ? 50 : 0
    implicitHeight: kind === GS.CarouselPager.Dots ? dots.height : kind === GS.CarouselPager.Text ? 20 : 0
    visible: kind !== GS.CarouselPager.None && look !== undefined

    Rectangle {
        id: dots
        objectName: "sliderDots"
        visible: root.kind === GS.CarouselPager.Dots
        width: row.width + 10
        height: row.height + 10
        radius: root.look ? root.look.radius : 0
        color: root.look ? root.look.fill : "transparent"
        Row {
            id: row
            x: 5
            y: 5
            spacing: 5
            Repeater {
                model: root.kind === GS.CarouselPager.Dots ? root.count : 0
                Item {
                    readonly property bool current: index === root.index
                    width: 10
                    height: 10
                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.current ? root.look.currentSize : root.look.otherSize
                        height: width
                        radius: width / 2
                        color: parent.current ? root.look.currentFill : root.look.otherFill
                        border.width: parent.current ? root.look.currentBorderWidth : root.look.otherBorderWidth
                        border.color: parent.current ? root.look.currentBorder : root.look.otherBorder
                    }
                }
            }
        }
    }
    Rectangle {
        objectName: "sliderText"
        visible: root.kind === GS.CarouselPager.Text
        width: 50
        height: 20
        radius: 12
        color: root.look ? root.look.fill : "transparent"
        DesignedText {
            anchors.centerIn: parent
            textStyle: root.look ? root.look.text : undefined
            label: root.text
        }
    }
}
