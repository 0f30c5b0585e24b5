#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace gs {

class UtilsTimer;

// The paging rules the two carousels share (promotions and greeting
// pictures): which entry a page position shows, when the carousel turns by
// itself and what the position indicator says. The view reports its page
// position; this answers with the index, and asks the view to jump or slide
// when the auto-scroll ticks. Every page change, automatic or by a swipe,
// restarts the 6-second period, so a guest who swipes gets a full period
// before the carousel moves again.
class CarouselPaging : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    // The page the carousel opens at, as a multiple of the count, so that it
    // can be swiped backwards from its start (the promotions open at 10n).
    Q_PROPERTY(int startFactor READ startFactor WRITE setStartFactor NOTIFY countChanged)
    Q_PROPERTY(int startPage READ startPage NOTIFY countChanged)
    Q_PROPERTY(double pagePosition READ pagePosition WRITE setPagePosition NOTIFY pagePositionChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    // None, Dots or Text (6 entries and more), and the text ("3 / 8").
    Q_PROPERTY(gs::CarouselPaging::IndicatorKind indicatorKind READ indicatorKind NOTIFY indexChanged)
    Q_PROPERTY(QString indicatorText READ indicatorText NOTIFY indexChanged)

public:
    static constexpr int kIndicatorLimit = 6;

    // The page indicator under a carousel: nothing for one entry, a dot per
    // entry below six, else a text.
    enum class IndicatorKind { None, Dots, Text };
    Q_ENUM(IndicatorKind)

    explicit CarouselPaging(QObject *parent = nullptr);
    ~CarouselPaging() override;

    int count() const { return m_count; }
    void setCount(int count);
    int startFactor() const { return m_startFactor; }
    void setStartFactor(int factor);
    int startPage() const { return m_startFactor * m_count; }
    double pagePosition() const { return m_position; }
    void setPagePosition(double position);
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    int index() const { return m_index; }
    IndicatorKind indicatorKind() const { return indicatorKindOf(m_count); }
    QString indicatorText() const { return indicatorTextOf(m_count, m_index); }

    // Starts (or restarts) the auto-scroll period.
    Q_INVOKABLE void startAutoScroll();
    Q_INVOKABLE void stopAutoScroll();
    // Walkthrough pictures show every carousel at its first page however
    // long the walk took on the wall clock: the recorder holds them still.
    static void holdStill(bool held);

    // The page a position stands for: rounded toward zero, one more when
    // the rest is above one half (exactly one half rounds down).
    static int pageOf(double position);
    // The entry a page position shows, never negative; 0 without entries.
    static int indexOf(double position, int count);
    static IndicatorKind indicatorKindOf(int count);
    static QString indicatorTextOf(int count, int index);

Q_SIGNALS:
    void countChanged();
    void pagePositionChanged();
    void shownChanged();
    void indexChanged();
    // Move to `page` at once (the auto-scroll brings a far page back near 0).
    void jumpRequested(int page);
    // Animate to `page` (500 ms, ease in and out).
    void slideRequested(int page);

private:
    void tick();
    void updateIndex();

    int m_count = 0;
    int m_startFactor = 0;
    double m_position = 0;
    int m_page = 0;
    int m_index = 0;
    bool m_shown = true;
    std::shared_ptr<UtilsTimer> m_timer;
};

} // namespace gs
