import QtQuick
import GuestScreen as GS

// The log viewer: the running session's lines and the log file's earlier
// runs, newest first, narrowed by the filter chips (a tap includes, a long
// press excludes) and the search. A tap opens an entry (copy and share
// buttons; a request's code, headers and body), a long press copies its
// line; the upload button saves every line to a file.
Rectangle {
    id: page
    objectName: "screenLogs"
    // Set by the navigator that pushed the page.
    property var navigator: null

    // The chips' texts; the debug settings screen passes "Request",
    // "ToolsStorage" and an empty chip.
    property var chips: []
    // Off when the caller hands the entries over itself (pictures).
    property bool readLogs: true
    readonly property alias logs: logsModel

    color: "black"

    GS.ScreenLogsModel {
        id: logsModel
        objectName: "screenLogsModel"
        search: searchField.text
    }
    Component.onCompleted: {
        if (readLogs)
            logsModel.open(chips)
    }

    function exportLogs() {
        return page.navigator.showDialog("debug/DialogFileSave.qml", "file_save", true,
                                            { title: logsModel.exportTitle(), path: logsModel.proposedExportPath() })
            .then(function (path) {
                if (typeof path === "string" && path.length > 0)
                    logsModel.saveExport(path)
            })
    }

    Row {
        id: header
        x: 16
        y: 16
        spacing: 12
        DebugIconButton {
            objectName: "logsBack"
            asset: "assets/icons/arrow_back.svg"
            onTapped: page.navigator.pop()
        }
        DebugIconButton {
            objectName: "logsExport"
            asset: "assets/icons/upload.svg"
            onTapped: page.exportLogs()
        }
        Flow {
            id: chipRow
            width: page.width - 32 - 2 * (40 + 12)
            spacing: 8
            Repeater {
                model: logsModel.chips
                delegate: Rectangle {
                    required property var modelData
                    objectName: "logsChip_" + modelData.text
                    width: Math.max(40, chipLabel.implicitWidth + 24)
                    height: 36
                    radius: 18
                    color: modelData.color
                    border.width: 2
                    border.color: "white"
                    Text {
                        id: chipLabel
                        anchors.centerIn: parent
                        text: modelData.text
                        color: "white"
                        font.pixelSize: 14
                    }
                    DebugTapHandler {
                        onTap: logsModel.tapChip(modelData.text)
                        onHold: logsModel.longPressChip(modelData.text)
                    }
                }
            }
        }
    }
    DebugSearchField {
        id: searchField
        objectName: "logsSearch"
        x: 16
        anchors.top: header.bottom
        anchors.topMargin: 12
        width: page.width - 32
    }

    ListView {
        id: list
        objectName: "logsList"
        anchors.top: searchField.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        x: 16
        width: page.width - 32
        clip: true
        spacing: 8
        boundsBehavior: Flickable.StopAtBounds
        model: logsModel.rows
        delegate: Column {
            id: entry
            required property int index
            required property string kind
            required property string dateText
            required property color dateColor
            required property string html
            required property color bodyColor
            required property int maxLines
            required property bool expanded
            required property var payload

            objectName: "logsEntry"
            width: list.width
            spacing: 4

            Row {
                visible: entry.expanded
                spacing: 8
                DebugTextButton {
                    objectName: "logsCopy"
                    text: "Копировать"
                    onTapped: logsModel.copy(entry.index)
                }
                DebugTextButton {
                    objectName: "logsShare"
                    text: "Отправить"
                    onTapped: logsModel.share(entry.index)
                }
            }
            Item {
                width: parent.width
                height: body.height
                Text {
                    id: date
                    width: 72
                    text: entry.dateText
                    color: entry.dateColor
                    font.pixelSize: 14
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                // Rich text cannot be elided: a folded entry is cut at its
                // sixth line instead.
                Item {
                    id: body
                    x: date.width + 8
                    width: parent.width - x
                    height: entry.maxLines > 0 ? Math.min(bodyText.height, entry.maxLines * metrics.height) : bodyText.height
                    clip: true
                    Text {
                        id: bodyText
                        objectName: "logsEntryText"
                        width: parent.width
                        textFormat: Text.RichText
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        text: entry.html
                        color: entry.bodyColor
                        font.pixelSize: 14
                    }
                    FontMetrics {
                        id: metrics
                        font: bodyText.font
                    }
                }
                DebugTapHandler {
                    onTap: logsModel.toggle(entry.index)
                    onHold: logsModel.copy(entry.index)
                }
            }
            Loader {
                active: entry.kind === "request" && entry.expanded
                visible: active
                x: date.width + 8
                width: parent.width - x
                sourceComponent: WidgetDebugData {
                    tree: GS.DebugDataModel {
                        compact: true
                        payload: entry.payload
                        search: logsModel.search
                    }
                }
            }
        }
    }
}
