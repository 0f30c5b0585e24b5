import QtQuick
import GuestScreen as GS

// The payload viewer: a screen's data as a searchable tree on a black page,
// with its title, a back arrow and a share button (the shared text is what
// the search leaves).
Rectangle {
    id: page
    objectName: "screenDebugData"
    // Set by the navigator that pushed the page.
    property var navigator: null

    property var payload

    color: "black"

    GS.DebugDataModel {
        id: tree
        payload: page.payload
        search: searchField.text
    }

    Item {
        id: header
        x: 16
        y: 16
        width: page.width - 32
        height: 40
        DebugIconButton {
            objectName: "debugBack"
            asset: "assets/icons/arrow_back.svg"
            onTapped: page.navigator.pop()
        }
        Text {
            objectName: "debugDataTitle"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 56
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideLeft
            text: tree.title
            color: "white"
            font.pixelSize: 20
        }
    }
    Row {
        id: tools
        x: 16
        anchors.top: header.bottom
        anchors.topMargin: 12
        spacing: 12
        DebugIconButton {
            objectName: "debugShare"
            asset: "assets/icons/share.svg"
            onTapped: GS.DebugTools.share(page.payload, tree.search)
        }
        DebugSearchField {
            id: searchField
            objectName: "debugSearch"
            width: page.width - 32 - 52
        }
    }
    Flickable {
        objectName: "debugDataScroll"
        anchors.top: tools.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        x: 16
        width: page.width - 32
        contentHeight: dataView.height + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        WidgetDebugData {
            id: dataView
            width: parent.width
            tree: tree
        }
    }
}
