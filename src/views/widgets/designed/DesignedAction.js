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
