import QtQuick
import GuestScreen as GS
import "../widgets"
import "../recommendation"

// The promotion carousel of the left panel: pages of dish groups and
// promotions without a last page, opening at page 10n so that it can be
// swiped backwards too, turning by itself every 6 seconds after the last
// page change. Every picture is asked for as soon as the bar is shown.
Item {
    id: root
    objectName: "promoBar"

    readonly property var bar: GS.Promo.bar
    readonly property var entries: bar.entries
    readonly property int count: entries.length
    // The colour around the cards, for their rounded corners.
    property color behind: "transparent"

    GS.CarouselPager {
        id: pager
        startFactor: 10
        count: root.count
        pagePosition: pages.width > 0 ? (pages.contentX - pages.originX) / pages.width : 0
        shown: root.visible
        onJumpRequested: page => pages.positionViewAtIndex(page, ListView.Beginning)
        onSlideRequested: page => {
            slide.to = page * pages.width + pages.originX
            slide.restart()
        }
    }
    GS.TextSizeGroup { id: sizes }

    // Asked for now, so sliding to a card does not wait for its picture.
    Repeater {
        model: root.bar.preload
        Image {
            visible: false
            width: 0
            height: 0
            source: modelData
            asynchronous: true
            cache: GS.Promo.sharedPictures
            sourceSize.width: Math.ceil(root.bar.cardSide)
        }
    }

    ListView {
        id: pages
        objectName: "promoPages"
        anchors.fill: parent
        clip: true
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.StopAtBounds
        interactive: root.count > 1
        // No last page: a page shows entry (page mod n). Pages exist only
        // once the view has a width (pages of no width would never fill it).
        model: width < 1 ? 0 : root.count > 1 ? 100000 : root.count
        cacheBuffer: 0
        delegate: Item {
            id: page
            readonly property var entry: root.count > 0 ? root.entries[index % root.count] : undefined
            width: pages.width
            height: pages.height
            // A page beside the view is not drawn at all: the software
            // scene graph has been seen to draw a page just made beside the
            // view outside the view's clip, over the order panel.
            visible: x + width > pages.contentX + 0.5 && x < pages.contentX + pages.width - 0.5

            Item {
                x: root.bar.pagePaddingX
                y: root.bar.pagePaddingY
                width: parent.width - 2 * x
                height: parent.height - 2 * y

                // On whole pixels: a card's thin frame lines otherwise fall
                // on one pixel or two by how the panel's width rounds.
                Item {
                    id: cardArea
                    width: Math.floor(Math.min(root.bar.cardSide, parent.width))
                    height: Math.floor(Math.min(root.bar.cardSide, parent.height))
                    x: Math.round((parent.width - width) / 2)
                    y: parent.height - height
                    clip: true

                    Loader {
                        anchors.fill: parent
                        active: page.entry !== undefined && page.entry.kind === GS.PromoKind.Promotion
                        sourceComponent: WidgetPromo { card: page.entry.card }
                    }
                    GS.CornerMask {
                        anchors.fill: parent
                        visible: page.entry !== undefined && page.entry.kind === GS.PromoKind.Promotion
                        radius: root.bar.radius
                        color: root.behind
                    }
                    Loader {
                        anchors.fill: parent
                        anchors.bottomMargin: root.bar.indicatorPadding + 20 + 20 * GS.Scale.h
                        active: page.entry !== undefined && page.entry.kind === GS.PromoKind.Group
                        sourceComponent: RecommendationGroup {
                            cards: page.entry.cards
                            rows: root.bar.dishRows
                            gap: root.bar.dishGap
                            sizeGroup: sizes
                            behind: root.behind
                        }
                    }
                }
            }
        }
        onCountChanged: if (count > 1 && !opened) {
            opened = true
            positionViewAtIndex(pager.startPage, ListView.Beginning)
        }
        property bool opened: false
    }
    NumberAnimation {
        id: slide
        target: pages
        property: "contentX"
        duration: 500
        easing.type: Easing.InOutQuad
    }

    WidgetSliderIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.bar.indicatorPadding
        count: root.count
        index: pager.index
        kind: pager.indicatorKind
        text: pager.indicatorText
        look: root.bar.slider
    }

    Component.onCompleted: pager.startAutoScroll()
}
