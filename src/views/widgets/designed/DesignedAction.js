.pragma library

// Runs a control's tap action once at a time: `setRunning` is told when it
// starts and when it ends; an action may return a promise (anything with
// `then`), and the control stays busy until it settles.
function run(action, setRunning) {
    if (!action)
        return
    setRunning(true)
    let result
    try {
        result = action()
    } catch (e) {
        setRunning(false)
        throw e
    }
    if (result && typeof result.then === "function")
        result.then(function () { setRunning(false) }, function (e) { setRunning(false); console.warn("button action failed: " + e) })
    else
        setRunning(false)
}

// A copy of `font` with another weight (the design names weights per preset).
function withWeight(font, weight) {
    return Qt.font({ family: font.family, pixelSize: font.pixelSize, weight: weight,
                     letterSpacing: font.letterSpacing, wordSpacing: font.wordSpacing })
}

function luminance(c) {
    const lin = function (v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
}

// The palette's text colour that reads best on `background`: the presets
// name no text colour for dialog panels, whose fill changes with the theme.
function readableOn(colors, background) {
    const candidates = ["dark_1", "basic_3", "basic_1", "plain_2", "plain_1"]
    const lb = luminance(background)
    let best = colors["dark_1"]
    let bestRatio = 0
    for (let i = 0; i < candidates.length; ++i) {
        const c = colors[candidates[i]]
        if (c === undefined || c.a === 0)
            continue
        const lc = luminance(c)
        const ratio = (Math.max(lb, lc) + 0.05) / (Math.min(lb, lc) + 0.05)
        if (ratio > bestRatio) {
            bestRatio = ratio
            best = c
        }
    }
    return best
}
