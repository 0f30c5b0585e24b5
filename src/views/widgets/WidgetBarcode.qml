import QtQuick
import GuestScreen as GS

// A barcode or QR code drawn from text: a square of `size`
// holding the drawing scaled to fit, black on white with its quiet zone.
// Unlike the original, a new `code` or `codeType` given to the same view
// redraws it at once.
Item {
    id: root

    // The data and the type ("qr", "ean13", ...; anything unknown is QR).
    property string code
    property string codeType: "qr"
    property real size: 100

    readonly property alias symbology: view.symbology
    readonly property alias svg: view.svg

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    GS.BarcodeView {
        id: view
        objectName: "barcodeView"
        anchors.fill: parent
        barcodeData: root.code
        barcodeType: root.codeType
    }
}
