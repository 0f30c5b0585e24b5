import QtQuick
import GuestScreen as GS
import "../widgets"
import "../order"
import "../promo"
import "../debug"

// The home screen: the idle view alone, or the two-panel order display
// (identity and promotions on the left, the order on the right) with the
// payment layer over it. What to show is decided by the home model; this
// only draws it.
Item {
    id: screen
    objectName: "screenHome"

    property bool renderMode: false

    // Brings the display into service once the first frame is on screen; a
    // picture only draws the current context.
    Component.onCompleted: {
        if (renderMode) {
            GS.Promo.holdFailures = true
            GS.Promo.sharedPictures = false
            GS.Home.showOnly()
        }
        else
            GS.Home.firstShown(Window.window)
    }

    // Made anew on every return to idle, so it starts again at page 0.
    Loader {
        objectName: "idleView"
        active: GS.Home.idle
        anchors.fill: parent
        sourceComponent: WidgetIdle {}
    }

    WidgetAppScaffold {
        id: scaffold
        objectName: "homeScaffold"
        visible: !GS.Home.idle
        anchors.fill: parent
        backgroundColor: GS.Home.looks.background
        statusBarColor: GS.Home.looks.statusBar
        styleStatusBar: true

        Rectangle {
            id: leftPanel
            objectName: "leftPanel"
            width: scaffold.width * GS.Home.leftFlex / (GS.Home.leftFlex + GS.Home.rightFlex)
            height: scaffold.height
            color: GS.Home.looks.leftPanel

            Column {
                x: 20 * GS.Scale.w
                y: 20 * GS.Scale.h
                width: parent.width - 40 * GS.Scale.w
                spacing: 20 * GS.Scale.h
                // The identity block: the client's card, else the anonymous
                // one. Both stay made, so the QR view lives as long as the
                // anonymous card is shown and redraws on new data.
                Item {
                    id: identity
                    objectName: "identityBlock"
                    width: parent.width
                    height: GS.Home.client ? client.height : anonym.height
                    WidgetClient {
                        id: client
                        width: parent.width
                        visible: GS.Home.client && c.shown
                    }
                    WidgetAnonym {
                        id: anonym
                        width: parent.width
                        visible: !GS.Home.client && a.shown
                    }
                }
                // Made anew when it reappears, so it opens at page 10n again.
                Loader {
                    objectName: "promoBarLoader"
                    active: GS.Home.promoBar
                    width: parent.width
                    height: Math.max(0, leftPanel.height - 40 * GS.Scale.h - parent.spacing - identity.height)
                    sourceComponent: WidgetPromoBar { behind: leftPanel.color }
                }
            }
            // The restaurant, where neither a card nor the bar fills the panel.
            WidgetGreeting {
                x: 20 * GS.Scale.w
                y: 20 * GS.Scale.h
                width: parent.width - 40 * GS.Scale.w
                height: parent.height - 40 * GS.Scale.h
                visible: GS.Home.greeting.shown
            }
        }
        WidgetOrder {
            objectName: "widgetOrder"
            x: leftPanel.width
            width: scaffold.width - leftPanel.width
            height: scaffold.height
            serviceControls: GS.Home.serviceControls
        }
        DialogPayment {
            visible: GS.Home.paying
            anchors.fill: parent
        }
        // Two taps within the platform's double-click interval, timed here
        // rather than by the events' own stamps, which synthetic input sets
        // apart on purpose.
        // Over the order display; the idle view brings its own.
        DebugOverlay {
            z: 1
            screen: "home"
        }
        TapHandler {
            property real lastTap: 0
            onTapped: {
                const now = Date.now()
                if (now - lastTap <= Qt.styleHints.mouseDoubleClickInterval) {
                    lastTap = 0
                    GS.Home.onDoubleTap()
                } else {
                    lastTap = now
                }
            }
        }
    }
}
