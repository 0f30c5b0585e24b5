import QtQuick

// A section of the debug settings: white title, a thin divider, the
// lightly tinted body holding the section's rows, another divider.
Column {
    id: root

    property alias title: titleText.text
    default property alias content: body.data

    width: parent ? parent.width : 0
    spacing: 0

    Text {
        id: titleText
        leftPadding: 16
        topPadding: 16
        bottomPadding: 8
        color: "white"
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }
    Rectangle { width: root.width; height: 1; color: "#5A5A5A" }
    Rectangle {
        width: root.width
        height: body.implicitHeight + 24
        color: "#2C2C2C"
        Column {
            id: body
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 12
        }
    }
    Rectangle { width: root.width; height: 1; color: "#5A5A5A" }
}
