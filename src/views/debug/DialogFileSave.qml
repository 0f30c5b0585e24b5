import QtQuick
import GuestScreen as GS
import "../widgets/designed"

// Where to save a file: the path, proposed by the caller, can be changed.
// Closes with the chosen path, or with nothing when cancelled.
Item {
    id: root
    objectName: "dialogFileSave"

    property string title
    property string path
    signal finished(var result)

    width: column.width + 60
    height: column.height + 60

    Column {
        id: column
        x: 30
        y: 30
        width: 520 * GS.Scale.w
        spacing: 16 * GS.Scale.h

        DesignedText {
            width: parent.width
            rightPadding: 40
            label: root.title
            textStyle: GS.Design.alert.titleStyle
            wrapMode: Text.WordWrap
        }
        WidgetAppField {
            id: field
            objectName: "fileSavePath"
            width: parent.width
            text: root.path
        }
        Row {
            spacing: 16 * GS.Scale.w
            WidgetAppButtonSecondary {
                objectName: "fileSaveCancel"
                width: (column.width - parent.spacing) / 2
                text: "Отмена"
                action: function () { root.finished(null) }
            }
            WidgetAppButton {
                objectName: "fileSaveConfirm"
                width: (column.width - parent.spacing) / 2
                text: "Сохранить"
                enabled: field.text.length > 0
                action: function () { root.finished(field.text) }
            }
        }
    }
}
