import QtQuick
import GuestScreen as GS
import "designed"

// A number that counts from the previous value to the new one. The first
// value is shown at once; an unchanged value does not restart the count.
// Its text (grouping, fraction) is made in C++; only the number animates.
DesignedText {
    id: root

    property real value: 0
    property string prefix: ""
    property string suffix: ""
    property string separator: " "
    property int precision: 0
    property int duration: 2000

    property real shown: 0
    property real previous: 0
    property bool ready: false

    label: GS.Home.counterText(shown, precision, separator, prefix, suffix)

    Component.onCompleted: {
        shown = value
        previous = value
        ready = true
    }

    onValueChanged: {
        if (!ready)
            return
        counting.stop()
        counting.from = previous
        counting.to = value
        previous = value
        counting.start()
    }

    NumberAnimation {
        id: counting
        target: root
        property: "shown"
        duration: root.duration
        easing.type: Easing.InOutQuad
    }
}
