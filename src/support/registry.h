#pragma once

#include "app_error.h"

#include <QString>
#include <functional>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace gs {

// A service that holds work in flight (timers, awaited results) has a
// `dispose()`: the registry asks every such service to end that work before it
// destroys any service, so no coroutine is left suspended on something that no
// longer exists.
template<class T>
concept Disposable = requires(T &service) { service.dispose(); };

// The one service locator shared by the application and the support library.
// Instances, lazy singletons and factories are looked up by their type.
class Registry {
public:
    static Registry &global();

    template<class T>
    void registerSingleton(std::shared_ptr<T> instance)
    {
        Entry e;
        e.instance = std::move(instance);
        e.created = m_nextCreated++;
        setDispose<T>(e);
        put<T>(std::move(e));
    }

    template<class T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> factory)
    {
        Entry e;
        e.lazy = [f = std::move(factory)]() -> std::shared_ptr<void> { return f(); };
        put<T>(std::move(e));
    }

    template<class T>
    void registerFactory(std::function<std::shared_ptr<T>()> factory)
    {
        Entry e;
        e.factory = [f = std::move(factory)]() -> std::shared_ptr<void> { return f(); };
        put<T>(std::move(e));
    }

    // A factory taking two call parameters, given at each request.
    template<class T, class P1, class P2>
    void registerFactoryParam(std::function<std::shared_ptr<T>(P1, P2)> factory)
    {
        Entry e;
        e.factoryParam = std::make_shared<std::function<std::shared_ptr<T>(P1, P2)>>(std::move(factory));
        put<T>(std::move(e));
    }

    // The registered instance; builds a lazy singleton on first request.
    template<class T>
    T &get()
    {
        return *getShared<T>();
    }

    template<class T>
    std::shared_ptr<T> getShared()
    {
        Entry &e = entry(typeid(T), typeName<T>());
        if (e.instance)
            return std::static_pointer_cast<T>(e.instance);
        if (e.lazy) {
            // Taken out while it runs, so a factory asking for its own type
            // fails instead of recursing.
            auto lazy = std::move(e.lazy);
            e.lazy = nullptr;
            std::shared_ptr<void> built;
            try {
                built = lazy();
            } catch (...) {
                // A failed build leaves the registration as it was: the next
                // request tries again and fails with the real reason.
                auto it = m_entries.find(std::type_index(typeid(T)));
                if (it != m_entries.end() && !it->second.instance && !it->second.lazy)
                    it->second.lazy = std::move(lazy);
                throw;
            }
            // The factory may itself have (re)registered things; look again.
            Entry &again = entry(typeid(T), typeName<T>());
            again.instance = built;
            again.created = m_nextCreated++;
            setDispose<T>(again);
            return std::static_pointer_cast<T>(built);
        }
        if (e.factory)
            return std::static_pointer_cast<T>(e.factory());
        throw ProgrammingError(QStringLiteral("Registry: %1 is registered with parameters; call create()").arg(typeName<T>()));
    }

    template<class T, class P1, class P2>
    std::shared_ptr<T> create(P1 p1, P2 p2)
    {
        Entry &e = entry(typeid(T), typeName<T>());
        if (!e.factoryParam)
            throw ProgrammingError(QStringLiteral("Registry: %1 has no factory with parameters").arg(typeName<T>()));
        auto &f = *std::static_pointer_cast<std::function<std::shared_ptr<T>(P1, P2)>>(e.factoryParam);
        return f(std::move(p1), std::move(p2));
    }

    template<class T>
    bool isRegistered() const
    {
        return m_entries.count(std::type_index(typeid(T))) != 0;
    }

    // True once a lazy singleton has been built (or an instance given).
    template<class T>
    bool isReady() const
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && it->second.instance != nullptr;
    }

    template<class T>
    void unregister()
    {
        m_entries.erase(std::type_index(typeid(T)));
    }

    // Ends the work in flight of every built service, then drops every
    // registration, destroying services in the reverse order of their
    // creation: a service outlives everything built after it, which may use
    // it in its destructor (tests start from a clean registry; the
    // application disposes of its services this way at exit).
    void reset();

private:
    struct Entry {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> lazy;
        std::function<std::shared_ptr<void>()> factory;
        std::shared_ptr<void> factoryParam;
        std::function<void()> dispose;
        // Order of creation of the instance; 0 while none exists.
        std::uint64_t created = 0;
    };

    template<class T>
    static void setDispose(Entry &e)
    {
        if constexpr (Disposable<T>) {
            // A raw pointer: the entry itself keeps the instance alive.
            T *raw = static_cast<T *>(e.instance.get());
            e.dispose = [raw]() { raw->dispose(); };
        }
    }

    template<class T>
    static QString typeName()
    {
        return QString::fromLatin1(typeid(T).name());
    }

    template<class T>
    void put(Entry e)
    {
        m_entries[std::type_index(typeid(T))] = std::move(e);
    }

    Entry &entry(std::type_index type, const QString &name);

    std::unordered_map<std::type_index, Entry> m_entries;
    std::uint64_t m_nextCreated = 1;
};

inline Registry &registry() { return Registry::global(); }

} // namespace gs
