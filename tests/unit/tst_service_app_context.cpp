/*
 * Checks the holder of the current app context: what it hands out, when it announces a change and
 * when it asks for memory to be returned. Contexts are parsed from short JSON texts or built as
 * orders of a chosen size, then put through setContext() and clear() on a service local to each
 * test. The announcer passed to that service posts to the event bus in the registry, where a
 * subscription made before each test counts the events. Memory return is watched through a
 * callback that only counts its calls.
 */
#include "composition.h"
#include "models/events.h"
#include "services/service_app_context.h"
#include "test_support.h"

using gs::AppContext;
using gs::contextChangeAnnouncer;
using gs::Json;
using gs::ServiceAppContext;

namespace {

AppContext context(const char *json)
{
    return AppContext::fromJson(Json::parse(json));
}

// Reads through getPromotions(), so the result shows what is left after failed pictures are
// filtered out, in order.
QStringList promotionImages(const ServiceAppContext &service)
{
    QStringList out;
    for (const auto &p : service.getPromotions())
        out << p.imageUrl;
    return out;
}

// An order of `lines` lines, each with a modifier.
AppContext orderOfLines(int lines)
{
    gs::Order order;
    for (int i = 0; i < lines; ++i) {
        gs::OrderItem item;
        item.primary.name = QStringLiteral("Блюдо %1").arg(i + 1);
        item.primary.quantity = gs::Decimal(1);
        item.primary.cost = gs::Decimal(100);
        item.modifiers.push_back(gs::ModifierItem{QStringLiteral("Соус"), gs::Decimal(1), gs::Decimal(10), gs::Decimal(10)});
        order.orderItems.push_back(std::move(item));
    }
    AppContext out;
    out.order = std::move(order);
    return out;
}

const char *const kWithPromotions = R"({"greetingPromoImages":["g1","g2","g3"],
  "order":{"loyalty":{"promotions":[{"name":"a","imageUrl":"p1"},{"name":"b","imageUrl":"p2"},{"name":"c","imageUrl":"p3"}]}}})";

} // namespace

class TestServiceAppContext : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<gs::test::Fixture>();
        // Qt Test runs all test functions on one object, so the count would otherwise carry over
        // from the test before.
        m_events = 0;
        m_subscription = gs::ScopedSubscription(
            gs::registry().get<gs::ToolsEventBus>().subscribe<gs::EventAppContextChanged>([this](const auto &) { ++m_events; }));
    }

    void cleanup()
    {
        // Reverse of the order in init(): the subscription ends while the fixture it was made
        // under still exists.
        m_subscription.reset();
        m_fixture.reset();
    }

    void emptyBeforeFirstContext()
    {
        ServiceAppContext service(contextChangeAnnouncer());
        QVERIFY(!service.context());
        QVERIFY(service.getGreetingPromoImages().isEmpty());
        QVERIFY(service.getPromotions().empty());
        QVERIFY(service.failedImageUrls().isEmpty());
    }

    void everySetPostsSynchronously()
    {
        ServiceAppContext service(contextChangeAnnouncer());
        const AppContext c = context(kWithPromotions);
        service.setContext(c);
        // Read with no event loop turn in between, so a queued delivery would still show 0 here.
        QCOMPARE(m_events, 1);
        service.setContext(c);
        // An equal context is announced too; setContext() does not skip unchanged values.
        QCOMPARE(m_events, 2);
        QVERIFY(*service.context() == c);
        QCOMPARE(service.getGreetingPromoImages(), QStringList({"g1", "g2", "g3"}));
        QCOMPARE(promotionImages(service), QStringList({"p1", "p2", "p3"}));
    }

    void clearIsSilent()
    {
        ServiceAppContext service(contextChangeAnnouncer());
        service.setContext(context(kWithPromotions));
        service.clear();
        // The one event comes from setContext(); clear() adds none.
        QCOMPARE(m_events, 1);
        QVERIFY(!service.context());
        QVERIFY(service.getGreetingPromoImages().isEmpty());
        QVERIFY(service.getPromotions().empty());
    }

    void noOrderMeansNoPromotions()
    {
        ServiceAppContext service(contextChangeAnnouncer());
        service.setContext(context(R"({"greetingPromoImages":["g1"]})"));
        QVERIFY(service.getPromotions().empty());
        QCOMPARE(service.getGreetingPromoImages(), QStringList({"g1"}));
    }

    void failedImagesStayHiddenAcrossContexts()
    {
        ServiceAppContext service(contextChangeAnnouncer());
        service.setContext(context(kWithPromotions));
        QVERIFY(service.addFailedImageUrl(QStringLiteral("g2")));
        QVERIFY(service.addFailedImageUrl(QStringLiteral("p1")));
        // A repeated address returns false and is not listed twice, as the next check shows.
        QVERIFY(!service.addFailedImageUrl(QStringLiteral("p1")));
        QCOMPARE(service.failedImageUrls(), QStringList({"g2", "p1"}));
        // One list of failures filters both sources: g2 drops out of the greeting pictures and p1
        // out of the promotions.
        QCOMPARE(service.getGreetingPromoImages(), QStringList({"g1", "g3"}));
        QCOMPARE(promotionImages(service), QStringList({"p2", "p3"}));

        // A later context with the same pictures, and clearing in between.
        service.clear();
        service.setContext(context(kWithPromotions));
        QCOMPARE(service.getGreetingPromoImages(), QStringList({"g1", "g3"}));
        QCOMPARE(promotionImages(service), QStringList({"p2", "p3"}));
    }

    // A huge order let go (replaced or cleared) gives its memory back to
    // the system once; a small one, or one still held elsewhere, does not.
    void largeContextGivesMemoryBack()
    {
        int trims = 0;
        ServiceAppContext service(contextChangeAnnouncer(), [&trims] { ++trims; });
        // The two sizes must lie on either side of the limit, or the counts below would prove
        // nothing.
        QVERIFY(ServiceAppContext::heldBytes(orderOfLines(50000)) >= ServiceAppContext::kLargeContextBytes);
        QVERIFY(ServiceAppContext::heldBytes(orderOfLines(30)) < ServiceAppContext::kLargeContextBytes);
        service.setContext(orderOfLines(50000));
        // Only the empty initial state was replaced, so there is nothing large to give back.
        QCOMPARE(trims, 0);
        service.setContext(orderOfLines(30));
        QCOMPARE(trims, 1);
        service.setContext(orderOfLines(30));
        QCOMPARE(trims, 1);

        service.setContext(orderOfLines(50000));
        // This second owner keeps the large context alive after it is replaced, so its memory is
        // not free yet and the count stays at 1.
        const std::shared_ptr<const AppContext> held = service.context();
        service.setContext(orderOfLines(30));
        QCOMPARE(trims, 1);

        service.setContext(orderOfLines(50000));
        service.clear();
        // Putting the large order in place of a small one adds nothing; clearing it takes the
        // count from 1 to 2.
        QCOMPARE(trims, 2);
    }

private:
    std::unique_ptr<gs::test::Fixture> m_fixture;
    gs::ScopedSubscription m_subscription;
    int m_events = 0;
};

QTEST_GUILESS_MAIN(TestServiceAppContext)
#include "tst_service_app_context.moc"
