import QtQuick
import GuestScreen as GS
import "../widgets/designed"

// The client card: photo, greeting, name, the points column when
// the loyalty earns points, and the message below a divider when there is
// one. 416h high with a message, 200h without; nothing without a client.
Rectangle {
    id: card
    objectName: "widgetClient"

    readonly property var c: GS.Home.clientCard
    readonly property bool hasMessage: c.message.length > 0

    visible: c.shown
    height: c.shown ? c.height : 0
    radius: 10
    color: c.fill
    clip: true

    Item {
        id: content
        x: 20 * GS.Scale.w
        y: 20 * GS.Scale.h
        width: card.width - 40 * GS.Scale.w
        height: card.height - 40 * GS.Scale.h

        Item {
            id: topRow
            objectName: "clientTopRow"
            width: content.width
            // The points give way to the name, and go under it where the
            // row cannot hold both (decided in C++ from the texts' widths).
            readonly property real between: 60 * GS.Scale.w + divider.implicitWidth
            readonly property var layout: GS.Home.clientRow(width, texts.x, Math.max(greeting.implicitWidth, name.implicitWidth),
                                                            Math.max(pointsLabel.implicitWidth, pointsTotal.implicitWidth),
                                                            100 * GS.Scale.w, between)
            readonly property bool below: card.c.pointsShown && layout.pointsBelow
            readonly property real bottomPadding: card.hasMessage ? 20 * GS.Scale.h : 0
            height: below ? identity.implicitHeight + points.implicitHeight + bottomPadding
                          : Math.max(identity.implicitHeight, points.implicitHeight)

            Item {
                id: identity
                objectName: "clientIdentity"
                readonly property real bottomPadding: topRow.below ? 0 : topRow.bottomPadding
                width: topRow.width - (card.c.pointsShown && !topRow.below ? topRow.layout.pointsWidth + topRow.between : 0)
                height: topRow.below ? implicitHeight : topRow.height
                implicitHeight: Math.max(profile.height, texts.implicitHeight) + bottomPadding

                WidgetProfileImage {
                    id: profile
                    objectName: "profileImage"
                    x: 5 * GS.Scale.w
                    y: (identity.height - identity.bottomPadding - height) / 2
                    width: 50 * GS.Scale.f
                    height: 50 * GS.Scale.f
                }
                Column {
                    id: texts
                    x: profile.x + profile.width + 20 * GS.Scale.w
                    y: (identity.height - identity.bottomPadding - implicitHeight) / 2
                    width: identity.width - x
                    Item { width: 1; height: 3 * GS.Scale.h }
                    DesignedText {
                        id: greeting
                        objectName: "clientGreeting"
                        width: texts.width
                        horizontalAlignment: Text.AlignLeft
                        textStyle: card.c.greetingStyle
                        label: card.c.greeting
                    }
                    Item { width: 1; height: 6 * GS.Scale.h }
                    DesignedText {
                        id: name
                        objectName: "clientName"
                        width: texts.width
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        // A long name on a narrow panel shrinks (to half
                        // size at most) before it is cut.
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: Math.round(card.c.nameStyle.font.pixelSize / 2)
                        textStyle: card.c.nameStyle
                        label: card.c.name
                    }
                }
            }
            WidgetAppDivider {
                id: divider
                objectName: "clientPointsDivider"
                visible: card.c.pointsShown && !topRow.below
                vertical: true
                x: identity.width + 30 * GS.Scale.w
                width: implicitWidth
                height: topRow.height
            }
            Item {
                id: points
                objectName: "clientPoints"
                visible: card.c.pointsShown
                x: topRow.below ? 0 : divider.x + divider.width + 30 * GS.Scale.w
                y: topRow.below ? identity.height : 0
                // Where the row is short, the balance shrinks to fit before
                // it is cut with an ellipsis.
                width: topRow.below ? topRow.width : topRow.layout.pointsWidth
                height: topRow.below ? implicitHeight : topRow.height
                implicitHeight: visible ? pointsColumn.implicitHeight : 0
                Column {
                    id: pointsColumn
                    width: points.width
                    y: (points.height - implicitHeight) / 2
                    Item { width: 1; height: 3 * GS.Scale.h }
                    DesignedText {
                        id: pointsLabel
                        objectName: "clientPointsLabel"
                        width: pointsColumn.width
                        horizontalAlignment: Text.AlignHCenter
                        textStyle: card.c.pointsLabelStyle
                        label: card.c.pointsLabel
                    }
                    Item { width: 1; height: 6 * GS.Scale.h }
                    DesignedText {
                        id: pointsTotal
                        objectName: "clientPointsTotal"
                        width: pointsColumn.width
                        horizontalAlignment: Text.AlignHCenter
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: Math.round(card.c.pointsStyle.font.pixelSize / 2)
                        textStyle: card.c.pointsStyle
                        label: card.c.points
                    }
                }
            }
        }

        Item {
            objectName: "clientMessageBlock"
            visible: card.hasMessage
            y: topRow.height
            width: content.width
            height: content.height - topRow.height
            WidgetAppDivider {
                id: messageDivider
                objectName: "clientMessageDivider"
                width: parent.width
            }
            DesignedText {
                objectName: "clientMessage"
                anchors.top: messageDivider.bottom
                anchors.topMargin: 20 * GS.Scale.h
                anchors.bottom: parent.bottom
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                textStyle: card.c.messageStyle
                label: card.c.message
            }
        }
    }
}
