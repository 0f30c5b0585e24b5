import QtQuick
import GuestScreen as GS

// One to four dish cards on a page. One card stands alone, centred. Two to
// four are paired in rows stacked upwards from the bottom; a lone card of a
// pair stands at the left; a single pair stands in the upper half.
Item {
    id: root

    property var cards: []
    property var sizeGroup
    property color behind: "transparent"
    readonly property real cellWidth: (width - 10 * GS.Scale.w) / 2
    readonly property real cellHeight: (height - 10 * GS.Scale.h) / 2
    // The grouped card: as wide as its cell allows at 176 : 225.
    readonly property real cardWidth: Math.min(cellWidth, cellHeight * 176 / 225)

    Loader {
        active: root.cards.length === 1
        anchors.centerIn: parent
        sourceComponent: WidgetRecommendation {
            width: Math.min(root.width, root.height * 427 / 548)
            height: implicitHeight
            card: root.cards[0]
            sizeGroup: root.sizeGroup
            behind: root.behind
        }
    }

    Repeater {
        // Rows: the first pair at the bottom, the second above it.
        model: root.cards.length > 1 ? Math.ceil(root.cards.length / 2) : 0
        Row {
            id: pairRow
            readonly property int first: index * 2
            readonly property bool onePair: root.cards.length === 2
            spacing: 10 * GS.Scale.w
            x: root.cards.length - first === 1 ? (root.width - 2 * root.cardWidth - spacing) / 2 : (root.width - width) / 2
            y: onePair ? root.height / 2 - root.cardWidth * 225 / 176 - 5 * GS.Scale.h
                       : root.height - (index + 1) * root.cardWidth * 225 / 176 - index * 10 * GS.Scale.h
            Repeater {
                model: Math.min(2, root.cards.length - pairRow.first)
                WidgetRecommendation {
                    width: root.cardWidth
                    height: implicitHeight
                    card: root.cards[pairRow.first + index]
                    sizeGroup: root.sizeGroup
                    behind: root.behind
                }
            }
        }
    }
}
