import QtQuick
import GuestScreen as GS

// One to four dish cards on a page, where the bar's grid puts them: one
// alone, centred; more in pairs, the first pair at the bottom.
Item {
    id: root

    property var cards: []
    property var sizeGroup
    property color behind: "transparent"
    // The bar's rows a page and the gap between cards.
    property int rows: 2
    property size gap: Qt.size(10, 10)
    readonly property var grid: GS.Promo.dishGrid(width, height, cards.length, rows, gap)

    Repeater {
        model: root.grid.positions.length
        WidgetRecommendation {
            x: root.grid.positions[index].x
            y: root.grid.positions[index].y
            width: root.grid.cardWidth
            height: implicitHeight
            card: root.cards[index]
            sizeGroup: root.sizeGroup
            behind: root.behind
        }
    }
}
