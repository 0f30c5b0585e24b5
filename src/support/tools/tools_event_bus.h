/*
 * Connects posters and subscribers of typed events through one list that hides the event type.
 * subscribe() wraps a callback with its type; post() compares type_index values and hands matching
 * subscribers the event as an untyped pointer, which deliver() casts back. The bus and the caller
 * share ownership of a subscriber, so dropping the returned pointer does not end the subscription;
 * unsubscribe() or a ScopedSubscription does.
 */
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace gs {

class ToolsEventBus;

class EventBusSubscriberBase {
public:
    virtual ~EventBusSubscriberBase() = default;
    virtual std::type_index eventType() const = 0;
    virtual void deliver(const void *event) = 0;
    // Removes this subscriber from its bus.
    void unsubscribe();

protected:
    explicit EventBusSubscriberBase(ToolsEventBus *bus) : m_bus(bus) {}
    // Not owned: the bus must still exist when unsubscribe() runs.
    ToolsEventBus *m_bus;
};

template<class T>
class EventBusSubscriber final : public EventBusSubscriberBase {
public:
    using Callback = std::function<void(const T &)>;
    EventBusSubscriber(ToolsEventBus *bus, Callback callback) : EventBusSubscriberBase(bus), m_callback(std::move(callback)) {}
    std::type_index eventType() const override { return typeid(T); }
    // The cast relies on post() having compared eventType() first, since nothing here checks the
    // pointer's real type.
    void deliver(const void *event) override { m_callback(*static_cast<const T *>(event)); }

private:
    Callback m_callback;
};

// In-process publish-subscribe: events are matched by their exact class and
// delivered synchronously, in subscription order, to a copy of the list taken
// when the post starts. Nothing is queued for later subscribers.
class ToolsEventBus {
public:
    template<class T>
    std::shared_ptr<EventBusSubscriber<T>> subscribe(typename EventBusSubscriber<T>::Callback callback)
    {
        auto subscriber = std::make_shared<EventBusSubscriber<T>>(this, std::move(callback));
        m_subscribers.push_back(subscriber);
        return subscriber;
    }

    template<class T>
    void post(const T &event)
    {
        const std::type_index type = typeid(event);
        // Copying the shared pointers lets a callback subscribe or unsubscribe without
        // invalidating this loop; a subscriber removed during the post stays alive and is still
        // called if its turn is yet to come.
        const auto snapshot = m_subscribers;
        for (const auto &subscriber : snapshot) {
            if (subscriber->eventType() == type)
                subscriber->deliver(&event);
        }
    }

    void unsubscribe(const std::shared_ptr<EventBusSubscriberBase> &subscriber) { unsubscribe(subscriber.get()); }
    void unsubscribe(const EventBusSubscriberBase *subscriber);
    std::size_t subscriberCount() const { return m_subscribers.size(); }

private:
    std::vector<std::shared_ptr<EventBusSubscriberBase>> m_subscribers;
};

// Keeps a subscription for the lifetime of a view or service.
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    explicit ScopedSubscription(std::shared_ptr<EventBusSubscriberBase> s) : m_subscriber(std::move(s)) {}
    ScopedSubscription(ScopedSubscription &&) = default;
    ScopedSubscription &operator=(ScopedSubscription &&other) noexcept
    {
        // Ends the subscription held so far; overwriting the pointer alone would leave it
        // registered in the bus.
        reset();
        m_subscriber = std::move(other.m_subscriber);
        return *this;
    }
    ~ScopedSubscription() { reset(); }
    void reset()
    {
        if (m_subscriber)
            m_subscriber->unsubscribe();
        m_subscriber.reset();
    }

private:
    std::shared_ptr<EventBusSubscriberBase> m_subscriber;
};

} // namespace gs
