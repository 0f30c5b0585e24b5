import QtQuick

// One value of the payload tree: "name: value", selectable; or a list's
// name, which a tap opens or folds, with its children in a frame below.
Column {
    id: root

    property var node: ({})
    property QtObject tree

    readonly property bool isList: node.kind === "list"

    TextEdit {
        visible: !root.isList
        width: root.width
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        text: root.isList ? "" : root.node.html
        color: root.node.color
        font.pixelSize: root.tree.valueSize
    }
    Rectangle {
        objectName: "debugListName"
        visible: root.isList
        width: root.width
        height: visible ? name.implicitHeight : 0
        color: root.node.background
        Text {
            id: name
            width: parent.width
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            text: root.isList ? root.node.html : ""
            color: root.node.color
            font.pixelSize: root.tree.valueSize
        }
        TapHandler {
            onTapped: root.tree.toggle(root.node.path)
        }
    }
    Rectangle {
        visible: root.node.open === true
        width: root.width
        height: visible ? kids.implicitHeight + 8 : 0
        color: "transparent"
        border.width: 2
        border.color: root.tree.frameColor
        Column {
            id: kids
            x: 10
            y: 4
            width: parent.width - 14
            Repeater {
                model: root.node.open === true ? root.node.children : []
                delegate: Loader {
                    required property var modelData
                    width: kids.width
                    Component.onCompleted: setSource(Qt.resolvedUrl("DebugValueNode.qml"), { node: modelData, tree: root.tree })
                }
            }
        }
    }
}
