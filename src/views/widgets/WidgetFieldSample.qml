import QtQuick
import GuestScreen as GS
import "designed"

// Designed controls as the service dialogs put them on a dialog panel: a
// title, a field with its error line up, an empty field showing its hint, a
// disabled and an enabled button. The render tool shows it in the general
// dialog frame, so the pictures cover what the service dialogs are made of.
Item {
    id: root

    signal finished(var result)

    width: column.width + 60
    height: column.height + 60

    Column {
        id: column
        x: 30
        y: 30
        width: 420 * GS.Scale.w
        spacing: 10 * GS.Scale.h

        DesignedText {
            width: parent.width
            leftPadding: 32
            rightPadding: 32
            label: "Введите PIN-код"
            caps: true
            textStyle: GS.Design.alert.titleStyle
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        WidgetAppField {
            width: parent.width
            hint: "PIN-код"
            text: "12"
            errorText: "Неверный PIN-код"
            showError: true
            errorLook: true
        }
        WidgetAppField {
            width: parent.width
            hint: "Номер кассы"
        }
        WidgetAppButton {
            width: parent.width
            text: "Войти"
            enabled: false
        }
        WidgetAppButton {
            width: parent.width
            text: "Продолжить"
            action: function () { root.finished("continue") }
        }
    }
}
