#include "carousel_paging.h"

#include "utils/utils_timer.h"

#include <cmath>

namespace gs {

namespace {
constexpr Millis kAutoScrollPeriod{6000};
bool g_heldStill = false;
} // namespace

void CarouselPaging::holdStill(bool held)
{
    g_heldStill = held;
}

CarouselPaging::CarouselPaging(QObject *parent) : QObject(parent) {}

CarouselPaging::~CarouselPaging()
{
    stopAutoScroll();
}

void CarouselPaging::setCount(int count)
{
    count = std::max(0, count);
    if (count == m_count)
        return;
    m_count = count;
    Q_EMIT countChanged();
    // The page stays where it is; the index follows the new count (and the
    // indicator with it, even when the index is unchanged).
    if (m_count > 0)
        m_index = indexOf(m_position, m_count);
    Q_EMIT indexChanged();
}

void CarouselPaging::setStartFactor(int factor)
{
    if (factor == m_startFactor)
        return;
    m_startFactor = factor;
    Q_EMIT countChanged();
}

void CarouselPaging::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

int CarouselPaging::pageOf(double position)
{
    if (!std::isfinite(position))
        return 0;
    const double whole = std::trunc(position);
    return int(whole) + (position - whole > 0.5 ? 1 : 0);
}

int CarouselPaging::indexOf(double position, int count)
{
    if (count <= 0)
        return 0;
    return ((pageOf(position) % count) + count) % count;
}

CarouselPaging::IndicatorKind CarouselPaging::indicatorKindOf(int count)
{
    if (count <= 1)
        return IndicatorKind::None;
    return count < kIndicatorLimit ? IndicatorKind::Dots : IndicatorKind::Text;
}

QString CarouselPaging::indicatorTextOf(int count, int index)
{
    if (count < kIndicatorLimit)
        return {};
    return QStringLiteral("%1 / %2").arg(index + 1).arg(count);
}

void CarouselPaging::setPagePosition(double position)
{
    if (!std::isfinite(position) || position == m_position)
        return;
    m_position = position;
    Q_EMIT pagePositionChanged();
    const int page = pageOf(position);
    if (page != m_page) {
        m_page = page;
        // A page change, by the timer or by a hand, starts a new period.
        if (m_timer)
            startAutoScroll();
    }
    updateIndex();
}

void CarouselPaging::updateIndex()
{
    if (m_count <= 0)
        return;
    const int index = indexOf(m_position, m_count);
    if (index == m_index)
        return;
    m_index = index;
    Q_EMIT indexChanged();
}

void CarouselPaging::startAutoScroll()
{
    // The same timer restarts: a slide asked for by a tick changes the page
    // while that tick still runs.
    if (m_timer)
        m_timer->start();
    else
        m_timer = UtilsTimer::create(kAutoScrollPeriod, [this](UtilsTimer &) { tick(); });
}

void CarouselPaging::stopAutoScroll()
{
    if (m_timer)
        m_timer->cancel();
    m_timer.reset();
}

void CarouselPaging::tick()
{
    if (!m_shown || m_count <= 0 || g_heldStill)
        return;
    int page = int(std::trunc(m_position));
    if (page > m_count) {
        page %= m_count;
        Q_EMIT jumpRequested(page);
    }
    Q_EMIT slideRequested(page + 1);
}

} // namespace gs
