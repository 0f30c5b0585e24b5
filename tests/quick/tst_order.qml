import QtQuick
import QtTest
import GuestScreen as GS
import "qrc:/GuestScreen/home"
import "qrc:/GuestScreen/order"
import "qrc:/GuestScreen/widgets"

// The order display offscreen, on the real home model: title, lines, the
// common price column, the counters and the service controls.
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
    Component {
        id: counterComponent
        WidgetAnimatedCounter {
            textStyle: GS.Design.styles.basic
            separator: " "
        }
    }

    function product(name, quantity, cost, modifiers) {
        return { name: name, quantity: quantity, price: cost, cost: cost, modifiers: modifiers || [] }
    }
    function modifier(name, quantity, cost) {
        return { name: name, quantity: quantity, price: cost, cost: cost }
    }
    function context(items, extra) {
        const order = { orderItems: items, id: "o-1", status: "New" }
        for (const key in extra)
            order[key] = extra[key]
        return JSON.stringify({ orderOpened: true, roundingRule: "Down", order: order })
    }

    function findAll(item, name, out) {
        if (item.objectName === name && item.visible)
            out.push(item)
        for (let i = 0; i < item.children.length; ++i)
            findAll(item.children[i], name, out)
        return out
    }

    TestCase {
        name: "Order"
        when: windowShown

        function cleanup() {
            Testing.setContext("")
        }

        function test_title_data() {
            return [
                { tag: "number", extra: { number: "42" }, title: "ЗАКАЗ 42" },
                { tag: "no number", extra: {}, title: "ЗАКАЗ" },
            ]
        }
        function test_title(data) {
            Testing.setContext(context([], data.extra))
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            const title = findChild(home, "orderTitle")
            compare(title.text, data.title)
        }

        function test_lines() {
            Testing.setContext(context([
                { itemType: 1, primary: product("Суп [острый] дня", "1", "350"), modifiers: [modifier("Гренки", "1", "0")] },
                { itemType: 1, primary: product("Бургер", "2", "1234.5"), modifiers: [] },
                { itemType: 1, primary: product("Пицца", "1", "0"), modifiers: [],
                  secondary: product("Маргарита", "1", "12345.75", [modifier("Борт", "1", "99")]) },
            ], { number: "7" }))
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            const list = findChild(home, "orderLines")
            tryCompare(list, "count", 3)
            const names = findAll(list, "productName", []).map(t => t.text)
            compare(names, ["СУП ДНЯ", "БУРГЕР", "ПИЦЦА", "ПИЦЦА", "МАРГАРИТА"])
            // Quantity 1 hidden, 2 shown; a modifier of quantity 1 shows it.
            const quantities = findAll(list, "productQuantity", []).map(t => t.text)
            compare(quantities, ["2"])
            const modifierQuantities = findAll(list, "modifierQuantity", []).map(t => t.text)
            compare(modifierQuantities, ["1", "1"])
            // A split line: the head shows the name only, each half its price.
            const halves = findAll(list, "splitHalf", [])
            compare(halves.length, 2)
            compare(findAll(halves[1], "priceAmount", [])[0].text, "12\u00a0345.75")

            // One price column: every price box, halves and modifiers
            // included, has the same width and right edge, wide enough for
            // the widest amount.
            const boxes = findAll(list, "productPrice", []).concat(findAll(list, "modifierPrice", []))
            compare(boxes.length, 6)
            const right = boxes[0].mapToItem(list, boxes[0].width, 0).x
            for (const box of boxes) {
                compare(box.width, GS.Home.priceWidth)
                fuzzyCompare(box.mapToItem(list, box.width, 0).x, right, 0.5)
            }
            const widest = findAll(halves[1], "priceAmount", [])[0]
            verify(widest.parent.width <= GS.Home.priceWidth)
        }

        // A line the cashier adds is marked for a moment, the lines already
        // there are not, and an update that adds nothing marks nothing.
        function test_arrivedLineIsMarked() {
            const soup = { itemType: 1, primary: product("Суп", "1", "350"), modifiers: [modifier("Гренки", "1", "0")] }
            const tea = { itemType: 1, primary: product("Чай", "1", "90"), modifiers: [] }
            Testing.setContext(context([soup], {}))
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            Testing.setMarksArrivals(true)
            const list = findChild(home, "orderLines")
            const marked = () => findAll(list, "orderItem", []).map(item => findChild(item, "arrivalMark").visible)
            compare(marked(), [false])

            Testing.setContext(context([soup, tea], {}))
            const lines = findAll(list, "orderItem", [])
            compare(lines.map(item => item.arrived), [false, true])
            // Drawn at once behind the new line's texts, in the decided colour.
            compare(marked(), [false, true])
            const mark = findChild(lines[1], "arrivalMark")
            compare(mark.color, GS.Home.looks.arrivalMark)
            // It fades out; laid out, it lies below the divider and covers
            // the line's texts.
            tryCompare(mark, "visible", false)
            const name = findAll(lines[1], "productName", [])[0]
            const top = name.mapToItem(lines[1], 0, 0).y
            verify(mark.y > 0 && mark.y <= top, "mark from " + mark.y + ", name at " + top)
            verify(mark.y + mark.height >= top + name.height)
            // The next update no longer calls it new.
            Testing.setContext(context([soup, tea], {}))
            compare(findAll(list, "orderItem", []).map(item => item.arrived), [false, false])
            compare(marked(), [false, false])
            Testing.setMarksArrivals(false)
        }

        function test_summary() {
            Testing.setContext(context([{ itemType: 1, primary: product("Кофе", "1", "1234.5"), modifiers: [] }], {}))
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            compare(findChild(home, "summaryCost").text, "1\u00a0234.50")
            // Grouped like the cost: the total never reads "1.234".
            compare(findChild(home, "summaryTotal").text, "1\u00a0234 ₽")
        }

        // Amounts of any length rest on their exact texts and stay inside
        // their boxes: the summary's rows and the price column, which leaves
        // the names their room.
        function test_hugeAmountsFitTheirBoxes() {
            const huge = "9".repeat(320)
            Testing.setContext(context([{ itemType: 1, primary: product("Икра", "1", huge), modifiers: [] }],
                                       { discountAmount: "9007199254740993" }))
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            const total = findChild(home, "summaryTotal")
            compare(total.text, GS.Home.summary.total.text)
            compare(total.text.replace(/[^0-9]/g, "").length, 320)
            compare(findChild(home, "summaryDiscount").text, "\u20149 007 199 254 740 993")
            const summary = findChild(home, "orderSummary")
            for (const name of ["summaryTotal", "summaryCost", "summaryDiscount"]) {
                const item = findChild(home, name)
                const left = item.mapToItem(summary, 0, 0).x
                verify(left >= -0.5 && left + item.width <= summary.width + 0.5, name + " at " + left + ", " + item.width + " wide")
            }
            const list = findChild(home, "orderLines")
            const box = findAll(list, "productPrice", [])[0]
            const amount = findAll(list, "priceAmount", [])[0]
            verify(amount.mapToItem(box, 0, 0).x >= -0.5, "the price starts before its box")
            verify(GS.Home.priceWidth <= list.width / 2, "the price column takes " + GS.Home.priceWidth + " of " + list.width)
            verify(findAll(list, "productName", [])[0].width > 0)
        }

        // A total past a double's digits shows its new text at once, exact,
        // and so does the next total after it; between two exact ones the
        // counter counts.
        function test_totalPastADoubleShowsAtOnce() {
            const order = cost => context([{ itemType: 1, primary: product("Кофе", "1", cost), modifiers: [] }], {})
            Testing.setContext(order("100"))
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            const total = findChild(home, "summaryTotal")
            compare(total.text, "100 ₽")
            Testing.setContext(order("9007199254740993"))
            compare(total.text, "9\u00a0007\u00a0199\u00a0254\u00a0740\u00a0993 ₽")
            Testing.setContext(order("250"))
            compare(total.text, "250 ₽")
            Testing.setContext(order("400"))
            verify(total.text !== "400 ₽", "counting: " + total.text)
            tryCompare(total, "text", "400 ₽", 5000)
        }

        // The loyalty boxes at 768 wide, where their labels once were cut
        // ("ВЫ МОГЛИ БЫ НАКОПИ…") and classic's number was drawn over its
        // label: each label wraps whole within two lines, each number stays
        // under its label and inside its box.
        function test_loyaltyLabelsWrapWhole_data() {
            return [{ tag: "basic", preset: "basic" }, { tag: "classic", preset: "classic" },
                    { tag: "modern", preset: "modern" }]
        }
        function test_loyaltyLabelsWrapWhole(data) {
            Testing.setPreset(data.preset)
            Testing.setContext(context([{ itemType: 1, primary: product("Кофе", "1", "100"), modifiers: [] }],
                { loyalty: { loyaltyEnabled: true, bonusEarnEnabled: true, promotionsApplied: 2, orderPointsEarned: 1500 } }))
            const home = createTemporaryObject(homeComponent, root, { width: 768, height: 768 })
            waitForRendering(home)
            try {
                for (const [labelName, numberName] of [["promotionsLabel", "promotionsCount"], ["pointsLabel", "pointsCounter"]]) {
                    const label = findChild(home, labelName)
                    const number = findChild(home, numberName)
                    verify(label.visible && number.visible, labelName)
                    verify(!label.truncated, labelName + ": " + label.text)
                    verify(label.lineCount <= 2, labelName + ": " + label.lineCount)
                    const box = label.parent
                    const labelBottom = label.mapToItem(box, 0, label.height).y
                    const numberTop = number.mapToItem(box, 0, number.height - number.contentHeight).y
                    verify(numberTop >= labelBottom - 0.5, numberName + " " + numberTop + " under " + labelBottom)
                    verify(number.mapToItem(box, 0, number.height).y <= box.height + 0.5, numberName)
                }
            } finally {
                Testing.setPreset("")
            }
        }

        function test_counterKeepsItsCount() {
            const counter = createTemporaryObject(counterComponent, root, { value: 100 })
            compare(counter.text, "100")
            counter.value = 250
            verify(counter.shown < 250)
            const midway = counter.shown
            // The same value again does not start the count over.
            counter.value = 250
            compare(counter.shown, midway)
            tryCompare(counter, "text", "250", 5000)
        }

        function test_doubleTap() {
            Testing.setContext(context([], {}))
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            const controls = findChild(home, "serviceControls")
            verify(!controls.visible)
            mouseClick(home, 100, 100)
            mouseClick(home, 100, 100)
            tryCompare(controls, "visible", true)
            // A second double tap hides them at once (apart from the first,
            // or the two would count as one run of four taps).
            wait(Qt.styleHints.mouseDoubleClickInterval + 100)
            mouseClick(home, 100, 100)
            mouseClick(home, 100, 100)
            tryCompare(controls, "visible", false)
        }

        // A long order rests at its newest line with no text row cut under
        // the title bar, and says how many lines are above: those scrolled
        // away and those of an order too long to build rows for.
        function test_longOrderRestsOnWholeRows_data() {
            return [
                { tag: "plain lines", lines: 14, modifiers: 0 },
                { tag: "lines with modifiers", lines: 14, modifiers: 3 },
                { tag: "more lines than the list builds", lines: 130, modifiers: 1 },
            ]
        }
        function test_longOrderRestsOnWholeRows(data) {
            const items = []
            for (let i = 1; i <= data.lines; ++i) {
                const mods = []
                for (let m = 0; m < data.modifiers; ++m)
                    mods.push(modifier("Добавка " + m, "1", "10"))
                items.push({ itemType: 1, primary: product("Блюдо " + i, "1", "100"), modifiers: mods })
            }
            Testing.setContext(context(items, {}))
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            const list = findChild(home, "orderLines")
            const built = Math.min(data.lines, 100)
            tryCompare(list, "count", built)
            compare(findAll(list, "productName", [])[0].text, "БЛЮДО " + (data.lines - built + 1))
            const names = findAll(list, "productName", [])
            // The newest dish is whole in view.
            tryVerify(() => names[names.length - 1].mapToItem(list, 0, 0).y >= 0
                      && names[names.length - 1].mapToItem(list, 0, names[names.length - 1].height).y <= list.height + 0.5)
            wait(300)
            // Nothing cut at the top edge.
            const rows = names.concat(findAll(list, "modifierRow", []), findAll(list, "modifiersHeader", []))
            for (const row of rows) {
                const top = row.mapToItem(list, 0, 0).y
                const bottom = top + row.height
                verify(!(top < -0.5 && bottom > 0.5), "a row is cut under the title: " + top + ".." + bottom)
            }
            const heads = findAll(list, "orderItem", []).map(line => line.mapToItem(list, 0, 0).y)
            const above = heads.filter(y => y < -0.5).length
            verify(above > 0)
            const cue = findChild(home, "orderMoreAbove")
            verify(cue.visible)
            compare(cue.text, "\u2191 ещё " + (data.lines - built + above))
        }
    }
}
