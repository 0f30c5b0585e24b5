import QtQuick

// A tap or a long press, never both: the release that ends a long press is
// no tap.
TapHandler {
    id: handler

    signal tap()
    signal hold()

    property bool held: false

    onPressedChanged: {
        if (pressed)
            held = false
    }
    onTapped: {
        if (!held)
            handler.tap()
    }
    onLongPressed: {
        held = true
        handler.hold()
    }
}
