import QtQuick
import QtQuick.Layouts
import GuestScreen as GS
import "../widgets/designed"

// The order panel: the title bar with the number and the hidden service
// controls, the lines, the loyalty block and the summary. Each new
// configuration scrolls to the newest line in 100 ms.
Item {
    id: root
    objectName: "widgetOrder"

    property bool serviceControls: false
    readonly property var looks: GS.Home.looks

    Rectangle {
        id: titleBar
        objectName: "orderTitleBar"
        width: parent.width
        height: 80 * GS.Scale.h
        color: root.looks.titleFill

        DesignedText {
            id: title
            objectName: "orderTitle"
            x: 20 * GS.Scale.w
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 40 * GS.Scale.w - (controls.visible ? controls.width + 16 * GS.Scale.w : 0)
            elide: Text.ElideRight
            textStyle: root.looks.title
            label: GS.Home.orderTitle
        }
        Row {
            id: controls
            objectName: "serviceControls"
            visible: root.serviceControls
            anchors.right: parent.right
            anchors.rightMargin: 20 * GS.Scale.w
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16 * GS.Scale.w

            Rectangle {
                objectName: "debugButton"
                width: 32 * GS.Scale.w
                height: width
                radius: width / 4
                color: "transparent"
                border.color: root.looks.serviceIcon
                border.width: 2
                Text {
                    anchors.centerIn: parent
                    text: "D"
                    color: root.looks.serviceIcon
                    font.pixelSize: parent.height * 0.6
                    font.bold: true
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: GS.DebugTools.openSettings()
                }
            }
            WidgetAppIcon {
                objectName: "settingsIcon"
                asset: "assets/icons/settings.32.svg"
                iconWidth: 32 * GS.Scale.w
                iconColor: root.looks.serviceIcon
                onTapped: GS.Service.onTapSettings()
            }
        }
    }

    ColumnLayout {
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20 * GS.Scale.w
        anchors.rightMargin: 15 * GS.Scale.w
        anchors.topMargin: 20 * GS.Scale.h
        anchors.bottomMargin: 20 * GS.Scale.h
        spacing: 20 * GS.Scale.h

        // Every line the model holds is made (the newest hundred of a longer
        // order), so the content height is exact and the end of the list is
        // the newest line.
        Flickable {
            id: lines
            objectName: "orderLines"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            // Room below the newest line where its resting place leaves some.
            contentHeight: Math.max(column.implicitHeight, restY + height)
            property real restY: 0
            // The lines' heads as last laid out, for the cue.
            property var heads: []
            readonly property int count: repeater.count
            // Set by a new configuration until the guest's eye has reached
            // the newest line: lines still being laid out move the end.
            property bool followEnd: true
            onContentHeightChanged: if (followEnd) Qt.callLater(root.scrollToEnd)
            onHeightChanged: if (followEnd) Qt.callLater(root.scrollToEnd)
            onMovementStarted: followEnd = false

            Column {
                id: column
                width: lines.width - 5 * GS.Scale.w
                Repeater {
                    id: repeater
                    model: GS.Home.orderRows
                    delegate: WidgetOrderItem {
                        width: column.width
                    }
                }
            }
        }
        WidgetOrderLoyalty {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            visible: GS.Home.loyalty.shown
        }
        WidgetOrderSummary {
            Layout.fillWidth: true
        }
    }

    // The tops the list may rest at: each line's head, and each text row
    // inside the lines a little above its text, in content coordinates.
    // Lines scrolled away above the list, and those of a long order the
    // list holds no row for, are told in the gap under the title bar, so
    // the guest knows the order goes on.
    DesignedText {
        id: moreAbove
        objectName: "orderMoreAbove"
        x: 20 * GS.Scale.w
        anchors.bottom: titleBar.bottom
        anchors.bottomMargin: -(20 * GS.Scale.h + height) / 2
        textStyle: root.looks.moreAbove
        label: GS.Home.orderMoreAbove(lines.heads, lines.contentY)
        visible: label.length > 0
    }

    // While what the guest sees may be out of date: a quiet line at the
    // right of the same gap, opposite the count of the lines above, where
    // it covers nothing and no line moves for it. It fades in and out.
    Item {
        id: staleCue
        objectName: "orderStaleCueRow"
        readonly property var cue: GS.Home.staleCue
        anchors.right: parent.right
        anchors.rightMargin: 20 * GS.Scale.w
        anchors.bottom: titleBar.bottom
        anchors.bottomMargin: -(20 * GS.Scale.h + height) / 2
        width: cueRow.implicitWidth + 2 * cue.paddingX
        height: cueRow.implicitHeight + 2 * cue.paddingY
        opacity: cue.shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 250; easing.type: Easing.InOutQuad }
        }

        Rectangle {
            objectName: "orderStaleCueBackdrop"
            anchors.fill: parent
            radius: height / 2
            color: staleCue.cue.backdrop
            visible: color.a > 0
        }
        Row {
            id: cueRow
            anchors.centerIn: parent
            spacing: 6 * GS.Scale.w

            // Three dots brightening in turn, as long as the cue is there.
            Row {
                id: mark
                objectName: "orderStaleCueMark"
                anchors.verticalCenter: parent.verticalCenter
                spacing: staleCue.cue.dotGap
                property real phase: 0
                NumberAnimation on phase {
                    from: 0
                    to: 3
                    duration: 1200
                    loops: Animation.Infinite
                    running: staleCue.visible
                }
                Repeater {
                    model: 3
                    Rectangle {
                        required property int index
                        // How far the bright moment is from this dot, around the three.
                        readonly property real away: {
                            const d = Math.abs(mark.phase - index - 0.5)
                            return Math.min(d, 3 - d)
                        }
                        width: staleCue.cue.dot
                        height: width
                        radius: staleCue.cue.dotRound ? width / 2 : 0
                        color: staleCue.cue.style.color
                        opacity: 0.35 + 0.65 * Math.max(0, 1 - away)
                    }
                }
            }
            DesignedText {
                objectName: "orderStaleCue"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: staleCue.cue.style
                label: staleCue.cue.text
            }
        }
    }

    function restingTops() {
        const heads = []
        const rows = []
        const margin = 6 * GS.Scale.h
        const walk = (item) => {
            if (!item.visible)
                return
            if (item.objectName === "orderItem")
                heads.push(item.mapToItem(column, 0, 0).y)
            else if (item.objectName === "productName" || item.objectName === "modifiersHeader"
                     || item.objectName === "modifierRow") {
                const top = item.mapToItem(column, 0, 0).y
                rows.push(top, top + item.height)
            }
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(column)
        return { heads: heads, rows: rows }
    }

    function scrollToEnd() {
        const tops = restingTops()
        const end = GS.Home.orderScrollTarget(tops.heads, tops.rows, column.implicitHeight, lines.height,
                                              6 * GS.Scale.h)
        lines.restY = end
        lines.heads = tops.heads
        // Already there: a scroll still running towards an older end (the
        // list laid out before its height was known) must not carry on.
        if (Math.abs(end - lines.contentY) < 0.5) {
            toEnd.stop()
            return
        }
        toEnd.from = lines.contentY
        toEnd.to = end
        toEnd.restart()
    }

    NumberAnimation {
        id: toEnd
        target: lines
        property: "contentY"
        duration: 100
        easing.type: Easing.InBounce
    }

    function newConfiguration() {
        lines.followEnd = true
        Qt.callLater(root.scrollToEnd)
    }

    Connections {
        target: GS.Home
        function onChanged() { root.newConfiguration() }
    }
    onServiceControlsChanged: newConfiguration()
    Component.onCompleted: newConfiguration()
}
