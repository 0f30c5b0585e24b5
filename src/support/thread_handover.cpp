#include "thread_handover.h"

#include <QCoreApplication>

namespace gs {

CallEvent::CallEvent(std::function<void()> c) : QEvent(eventType()), call(std::move(c)) {}

CallEvent::~CallEvent()
{
    takeOver(this);
}

QEvent::Type CallEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void postCall(QObject *receiver, std::function<void()> call)
{
    auto *event = new CallEvent(std::move(call));
    handOver(event);
    QCoreApplication::postEvent(receiver, event);
}

bool postToApp(std::function<void()> call)
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return false;
    // Made by whichever thread posts first and pushed to the application's
    // thread at once, so that it is never needed there before it exists.
    static CallReceiver *const receiver = [app] {
        auto *made = new CallReceiver;
        made->moveToThread(app->thread());
        return made;
    }();
    postCall(receiver, std::move(call));
    return true;
}

bool runCall(QEvent *event)
{
    // Taken over before anything of it is read, its type too; for any other
    // event this is nothing.
    takeOver(event);
    if (event->type() != CallEvent::eventType())
        return false;
    auto *call = static_cast<CallEvent *>(event);
    if (call->call)
        call->call();
    return true;
}

bool CallReceiver::event(QEvent *event)
{
    return runCall(event) || QObject::event(event);
}

} // namespace gs
