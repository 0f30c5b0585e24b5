import QtQuick
import QtTest
import GuestScreen as GS
import "qrc:/GuestScreen/home"

// The promotion and greeting carousels in the real home screen offscreen:
// the indicator, the dish groups, and pictures that fail leaving the
// carousel for the rest of the run.
Item {
    id: root
    width: 1024
    height: 768

    Component {
        id: homeComponent
        ScreenHome {
            width: root.width
            height: root.height
            renderMode: true
        }
    }

    function orderContext(loyalty) {
        return JSON.stringify({ orderOpened: true, roundingRule: "Down", currentPosScreen: "OrderScreen",
                                order: { orderItems: [], id: "o-1", status: "New", loyalty: loyalty } })
    }
    function dishes(base, count) {
        const out = []
        for (let i = 1; i <= count; ++i)
            out.push({ name: "Блюдо " + i, price: "100", weight: "0", weightType: "", imageUrl: base + "/dish-" + i + ".png" })
        return out
    }
    function items(parent, name) {
        const out = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === name && child.visible)
                    out.push(child)
                walk(child)
            }
        }
        walk(parent)
        return out
    }

    TestCase {
        name: "Promo"
        when: windowShown

        function cleanup() {
            GS.Promo.holdFailures = false
            Testing.setPreset("")
            Testing.setContext("")
            Testing.stopImageServer()
        }

        // Six dishes and two promotions: four entries, dots; the first page
        // shows four cards.
        function test_entriesAndDots() {
            const base = Testing.startImageServer()
            Testing.setContext(orderContext({
                recommendations: dishes(base, 6),
                promotions: [{ name: "Лето", imageUrl: base + "/summer.png", tags: [] },
                             { name: "Осень", imageUrl: base + "/autumn.png", tags: [] }] }))
            const home = createTemporaryObject(homeComponent, root)
            tryVerify(() => items(home, "promoBar").length === 1, 5000)
            const dots = items(home, "sliderDots")
            compare(dots.length, 1)
            compare(dots[0].children[0].children.length - 1, 4)
            // The first page is the first group (neighbouring pages may be
            // made too).
            tryVerify(() => ["БЛЮДО 1", "БЛЮДО 2", "БЛЮДО 3", "БЛЮДО 4"].every(
                          label => items(home, "dishName").some(n => n.label === label)), 5000)
        }

        // Three dishes: the first two side by side at the bottom, the third
        // above them at the left.
        function test_threeDishes() {
            const base = Testing.startImageServer()
            Testing.setContext(orderContext({ recommendations: dishes(base, 3) }))
            const home = createTemporaryObject(homeComponent, root)
            tryVerify(() => items(home, "dishName").length === 3, 5000)
            const at = label => items(home, "dishName").find(n => n.label === label).mapToItem(home, 0, 0)
            // Rows are laid out on the next polish.
            tryVerify(() => Math.abs(at("БЛЮДО 1").y - at("БЛЮДО 2").y) < 0.5 && at("БЛЮДО 1").x + 50 < at("БЛЮДО 2").x, 5000)
            verify(at("БЛЮДО 3").y < at("БЛЮДО 1").y)
            fuzzyCompare(at("БЛЮДО 3").x, at("БЛЮДО 1").x, 0.5)
            // One size for every name of the carousel.
            const sizes = items(home, "dishName").map(n => n.font.pixelSize)
            verify(sizes.every(s => s === sizes[0]))
        }

        // Beside a client card with its message a page holds fewer than four
        // cards (modern's page padding leaves room for one): every dish text
        // a guest reads is 12 px or more, and each card and its picture stand
        // on whole pixels (a fractional edge left a dark sliver of the card's
        // fill beside the picture).
        function test_dishesReadableBesideClientCard_data() {
            return [{ tag: "basic", preset: "basic", perPage: 2 },
                    { tag: "classic", preset: "classic", perPage: 2 },
                    { tag: "modern", preset: "modern", perPage: 1 }]
        }
        function test_dishesReadableBesideClientCard(data) {
            Testing.setPreset(data.preset)
            const base = Testing.startImageServer()
            Testing.setContext(JSON.stringify({ orderOpened: true, roundingRule: "Down", currentPosScreen: "OrderScreen",
                order: { orderItems: [], id: "o-1", status: "New",
                         client: { name: "Анна", surname: "", phoneNumber: "", cardNumber: "1" },
                         loyalty: { loyaltyEnabled: true, recommendations: dishes(base, 4) } } }))
            const home = createTemporaryObject(homeComponent, root)
            tryVerify(() => items(home, "dishPicture").length > 0, 5000)
            compare(GS.Promo.bar.entries.length, 4 / data.perPage)
            compare(GS.Promo.bar.entries[0].cards.length, data.perPage)
            const texts = items(home, "dishName").concat(items(home, "dishPrice"))
            verify(texts.length >= 2)
            for (const t of texts)
                verify(t.font.pixelSize >= 12, t.label + ": " + t.font.pixelSize)
            for (const p of items(home, "dishPicture")) {
                const left = p.mapToItem(home, 0, 0).x
                const right = p.mapToItem(home, p.width, 0).x
                compare(left, Math.round(left))
                compare(right, Math.round(right))
            }
        }

        // The picture of the shown promotion fails: logged on both paths,
        // the promotion leaves, and it stays out of the next context.
        function test_failedPromotionPictureLeaves() {
            // One host for both, as one picture host serves a restaurant:
            // its refusal of one picture never reaches the other's request.
            const base = Testing.startImageServer()
            const broken = base + "/missing/broken.png"
            const context = orderContext({ promotions: [
                { name: "Сломанная", imageUrl: broken, tags: ["Тег"] },
                { name: "Целая", imageUrl: base + "/whole.png", tags: [] }] })
            Testing.setContext(context)
            const home = createTemporaryObject(homeComponent, root)
            GS.Promo.holdFailures = false
            tryVerify(() => Testing.logged("Failed show " + broken), 10000)
            verify(Testing.logged("errorWidget " + broken))
            // The next rebuild (here: the same context again, once the
            // failure is recorded after its frame) leaves it out.
            try {
                tryVerify(() => {
                    Testing.setContext(context)
                    return GS.Promo.bar.entries.length === 1
                }, 5000)
            } finally {
                if (GS.Promo.bar.entries.length !== 1)
                    console.warn("the image host answered:\n" + Testing.imageRequests())
            }
            compare(GS.Promo.bar.entries[0].card.name, "Целая")
            tryVerify(() => items(home, "sliderDots").length === 0, 5000)
            Testing.setContext(context)
            compare(GS.Promo.bar.entries.length, 1)
        }

        // The pictures the idle view has asked for, shown or not.
        function idleSources(idle) {
            const out = new Set()
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.sourceSize !== undefined && child.source !== undefined && child.source != "")
                        out.add(String(child.source).replace(/.*\//, ""))
                    walk(child)
                }
            }
            walk(idle)
            return Array.from(out).filter(n => n.startsWith("greeting-")).sort()
        }

        // Eight greeting pictures: "1 / 8", then "3 / 8" on the third page;
        // only the pictures of the page shown and its neighbours are asked
        // for (and so decoded), never all eight.
        function test_idleCountsPages() {
            const base = Testing.startImageServer()
            const images = []
            for (let i = 1; i <= 8; ++i)
                images.push(base + "/greeting-" + i + ".png")
            Testing.setContext(JSON.stringify({ orderOpened: false, greetingPromoImages: images }))
            const home = createTemporaryObject(homeComponent, root)
            tryVerify(() => items(home, "widgetIdle").length === 1, 5000)
            const idle = items(home, "widgetIdle")[0]
            tryVerify(() => items(idle, "sliderText").length === 1, 5000)
            const label = items(idle, "sliderText")[0].children[0]
            compare(label.text, "1 / 8")
            compare(idleSources(idle).join(), "greeting-1.png,greeting-2.png")
            idle.showPage(2)
            tryCompare(label, "text", "3 / 8", 5000)
            tryVerify(() => idleSources(idle).join() === "greeting-3.png,greeting-4.png", 5000, "the third and fourth pictures alone")
            // A page turn that slides: the page that left stays made while it
            // touches the view's edge, but lets its picture go.
            const pages = items(idle, "idlePages")[0]
            const third = pages.contentX
            pages.contentX = third + pages.width / 2
            const both = idleSources(idle)
            verify(both.includes("greeting-3.png") && both.includes("greeting-4.png"), both.join())
            pages.contentX = third + pages.width
            tryCompare(label, "text", "4 / 8", 5000)
            tryVerify(() => idleSources(idle).join() === "greeting-4.png,greeting-5.png", 5000, "the fourth and fifth pictures alone")
        }
    }
}
