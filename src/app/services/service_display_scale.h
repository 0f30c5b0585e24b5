#pragma once

#include <QSizeF>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace gs {

// What the root view knows about the window it is shown in.
struct DisplayContext {
    QSizeF logicalSize;
    double devicePixelRatio = 1.0;
};

// Turns sizes of the design canvas (1024 x 768, or 768 x 768 for square
// displays) into sizes on the actual display.
class ServiceDisplayScale {
public:
    using Listener = std::function<void()>;
    using ListenerId = std::uint64_t;

    // Candidate design canvases, preferred first.
    static constexpr std::array<QSizeF, 2> canvases{QSizeF(1024, 768), QSizeF(768, 768)};

    // Measures the display; nothing (no mounted view) only logs an error.
    // Re-run whenever the window changes size or screen.
    void init(const std::optional<DisplayContext> &context);

    // The chosen canvas times the device pixel ratio.
    QSizeF defaultSize() const { return m_defaultSize; }
    bool isWideScreen() const { return m_defaultSize.width() != m_defaultSize.height(); }
    // The view's logical size at the last usable measurement.
    QSizeF viewSize() const { return m_viewSize; }

    double widthFactor() const { return m_widthFactor; }
    double heightFactor() const { return m_heightFactor; }
    double fontFactor() const { return m_fontFactor; }

    double scaleW(double x) const { return x * m_widthFactor; }
    double scaleH(double x) const { return x * m_heightFactor; }
    double scaleF(double x) const { return x * m_fontFactor; }

    // Called in the order added after every measurement. A listener may add or
    // remove listeners; one removed during a round is not called any more.
    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };

    void notifyListeners();

    QSizeF m_defaultSize = canvases[0];
    QSizeF m_viewSize = canvases[0];
    double m_widthFactor = 1.0;
    double m_heightFactor = 1.0;
    double m_fontFactor = 1.0;
    std::vector<Entry> m_listeners;
    ListenerId m_nextId = 1;
};

} // namespace gs
