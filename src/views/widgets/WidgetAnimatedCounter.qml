import QtQuick
import GuestScreen as GS
import "designed"

// A number that counts from the previous value to the new one. The first
// value is shown at once; an unchanged value does not restart the count.
// Its text (grouping, fraction) is made in C++; only the number animates.
// An amount from C++ (`amount`, a gs::CounterValue) rests on its exact
// text, and counts only where the reals at both ends are the amounts
// themselves: a total past a double's digits shows its new text at once.
DesignedText {
    id: root

    property real value: 0
    property var amount: null
    property string prefix: ""
    property string suffix: ""
    property string separator: " "
    property int precision: 0
    property int duration: 2000

    property real shown: 0
    property real previous: 0
    property bool previousCountable: true
    property bool ready: false

    readonly property string exact: amount ? amount.text : ""

    label: counting.running || exact.length === 0 ? GS.Home.counterText(shown, precision, separator, prefix, suffix) : exact

    Component.onCompleted: {
        shown = amount ? amount.value : value
        previous = shown
        previousCountable = amount ? amount.countable : true
        ready = true
    }

    onValueChanged: if (!amount) countTo(value, true)
    onAmountChanged: if (amount) countTo(amount.value, amount.countable)

    function countTo(to, countable) {
        if (!ready)
            return
        const from = previous
        const both = countable && previousCountable
        previousCountable = countable
        // The same amount again (another part of the summary changed) goes on
        // counting; an amount beyond the reals may change its text alone.
        if (to === from && both)
            return
        previous = to
        counting.stop()
        if (!both) {
            shown = to
            return
        }
        counting.from = from
        counting.to = to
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
