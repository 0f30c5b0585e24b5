#pragma once

#include "app_error.h"

#include <QString>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace gs {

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
            auto lazy = std::move(e.lazy);
            e.lazy = nullptr;
            auto built = lazy();
            // The factory may itself have (re)registered things; look again.
            Entry &again = entry(typeid(T), typeName<T>());
            again.instance = built;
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

    // Drops every registration (tests start from a clean registry).
    void reset();

private:
    struct Entry {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> lazy;
        std::function<std::shared_ptr<void>()> factory;
        std::shared_ptr<void> factoryParam;
    };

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
};

inline Registry &registry() { return Registry::global(); }

} // namespace gs
