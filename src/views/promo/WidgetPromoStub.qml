import QtQuick

// The promotion picture of a promotion without one (or whose picture
// failed): scaled to the width, standing at the bottom centre.
Image {
    property var picture

    source: picture && width > 0 ? picture.source : ""
    fillMode: Image.PreserveAspectCrop
    verticalAlignment: Image.AlignBottom
    horizontalAlignment: Image.AlignHCenter
    sourceSize.width: width
    asynchronous: true
}
