import QtQuick
import GuestScreen as GS

// A payload as a tree: each item's name, then its values; lists start
// folded. `tree` (a DebugDataModel) decides texts, colours and highlights.
Column {
    id: root
    objectName: "widgetDebugData"

    property QtObject tree

    Repeater {
        model: root.tree ? root.tree.items : []
        delegate: Column {
            required property var modelData
            width: root.width
            Rectangle {
                objectName: "debugItemName"
                visible: modelData.titled
                width: parent.width
                height: visible ? title.implicitHeight : 0
                color: modelData.background
                Text {
                    id: title
                    width: parent.width
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    text: modelData.html
                    color: modelData.color
                    font.pixelSize: root.tree.titleSize
                }
            }
            Repeater {
                model: modelData.children
                delegate: DebugValueNode {
                    required property var modelData
                    width: root.width
                    node: modelData
                    tree: root.tree
                }
            }
        }
    }
}
