import QtQuick

// A row of choice chips: [{text, selected}], the selected one red.
Flow {
    id: root

    property var chips: []
    property string namePrefix
    signal chosen(string text)

    width: parent ? parent.width : 0
    spacing: 8

    Repeater {
        model: root.chips
        delegate: Rectangle {
            required property var modelData
            objectName: root.namePrefix + modelData.text
            width: Math.max(56, chipLabel.implicitWidth + 28)
            height: 36
            radius: 18
            color: modelData.selected ? "#D32F2F" : "#424242"
            Text {
                id: chipLabel
                anchors.centerIn: parent
                text: modelData.text
                color: "white"
                font.pixelSize: 14
            }
            TapHandler {
                onTapped: root.chosen(modelData.text)
            }
        }
    }
}
