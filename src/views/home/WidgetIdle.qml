import QtQuick
import GuestScreen as GS
import "../widgets"
import "../debug"

// Between orders: the brand's greeting pictures, full screen, one after the
// other without end, turning every 6 seconds after the last page change,
// with the position indicator at the bottom. A picture that fails is left
// out from the next frame on; with none left the view is empty.
Item {
    id: root
    objectName: "widgetIdle"

    readonly property var idle: GS.Promo.idle
    readonly property var images: idle.images
    readonly property int count: images.length

    GS.CarouselPager {
        id: pager
        objectName: "idlePager"
        count: root.count
        pagePosition: pages.width > 0 ? (pages.contentX - pages.originX) / pages.width : 0
        shown: root.visible
        onJumpRequested: page => pages.positionViewAtIndex(page, ListView.Beginning)
        onSlideRequested: page => {
            slide.to = page * pages.width + pages.originX
            slide.restart()
        }
    }

    // The next page's picture is asked for while this one shows, so it is
    // decoded before it slides in. Only the pictures on or next to the
    // screen stay decoded: a full-HD picture is 8 MB, and a restaurant's
    // carousel may hold dozens.
    Image {
        objectName: "idleNextPicture"
        visible: false
        width: 0
        height: 0
        // Asked for only at the size it is shown at: a load at a passing
        // size would be left running when the view goes.
        source: root.width > 0 && root.height > 0 && root.count > 1 ? root.images[(pager.index + 1) % root.count] : ""
        // As the page asks for it: a picture is decoded once for a given
        // size and fill, and any other fill would be a second decoding.
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: GS.Promo.sharedPictures
        sourceSize.width: Math.ceil(root.width)
        sourceSize.height: Math.ceil(root.height)
    }

    WidgetAppScaffold {
        anchors.fill: parent
        visible: root.count > 0
        backgroundColor: root.idle.background
        styleStatusBar: false

        ListView {
            id: pages
            objectName: "idlePages"
            anchors.fill: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            boundsBehavior: Flickable.StopAtBounds
            // No page is made before it comes into view: the next page's
            // picture is already decoded by the request above, and a page
            // kept beside the view would hold one more full-screen picture.
            cacheBuffer: 0
            // No last page: page p shows picture (p mod n). Pages exist only
            // once the view has a width (pages of no width would never fill it).
            model: width < 1 ? 0 : root.count > 0 ? 100000 : 0
            delegate: Image {
                objectName: "idlePicture"
                readonly property string address: root.count > 0 ? root.images[index % root.count] : ""
                // The view keeps the page that just left while it touches
                // the view's edge; holding its picture would keep a third
                // full-screen picture decoded. A page coming in finds its
                // picture already decoded by the request above.
                readonly property bool onScreen: x + width > pages.contentX + 0.5 && x < pages.contentX + pages.width - 0.5
                width: pages.width
                height: pages.height
                source: onScreen && width > 0 && height > 0 ? address : ""
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: Math.ceil(width)
                sourceSize.height: Math.ceil(height)
                asynchronous: true
                cache: GS.Promo.sharedPictures
                onStatusChanged: {
                    if (status === Image.Error)
                        GS.Promo.imageFailed(address, "the picture could not be loaded")
                }
            }
        }
        WidgetSliderIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: root.idle.indicatorPadding
            count: root.count
            index: pager.index
            kind: pager.indicatorKind
            text: pager.indicatorText
            look: root.idle.slider
        }
    }
    // The idle view shows no data of its own.
    DebugOverlay {
        screen: "idle"
    }
    NumberAnimation {
        id: slide
        target: pages
        property: "contentX"
        duration: 500
        easing.type: Easing.InOutQuad
    }

    // The offscreen pictures show a given page at once.
    function showPage(page) {
        pages.positionViewAtIndex(page, ListView.Beginning)
    }

    Component.onCompleted: pager.startAutoScroll()
}
