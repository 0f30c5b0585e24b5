#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include "utils/life_guard.h"

class QNetworkReply;

namespace gs {

class ImageCacheManager;
class ToolsStorage;

// The preference that bounds how many dish pictures download at once.
inline constexpr auto kKeyConcurrentFetches = "ServiceDishImages.keyConcurrentFetches";

// The dish cards' pictures: every fetch goes through the application's image
// cache (a cached file is used as it is), with the Accept header of picture
// types. When the design's `background_dish` is "color_left" or
// "color_right" the card colour is the picture's bottom corner pixel,
// extracted once per address and announced with EventDishImageLoaded.
//
// At most `fetchLimit()` downloads run at once; the others wait in the order
// they were asked for, so a carousel full of pictures does not open dozens
// of connections to the image host at the same moment.
class ServiceDishImages {
public:
    static constexpr int kDefaultFetchLimit = 10;

    struct Links {
        // Where the preference of the fetch limit is kept; none: 10.
        std::shared_ptr<ToolsStorage> storage{};
        // The application's image cache, which every fetch goes through;
        // asked at each fetch.
        std::function<ImageCacheManager &()> cache{};
        // The design's `background_dish`; nothing without a design.
        std::function<std::optional<QString>()> mode{};
        // Told when a picture's corner colour is first known.
        std::function<void(const QString &url)> colorFound{};
    };

    // The limit from the stored preference (10 when absent or not a number).
    explicit ServiceDishImages(Links links);
    ServiceDishImages(Links links, int fetchLimit);
    ~ServiceDishImages();
    ServiceDishImages(const ServiceDishImages &) = delete;
    ServiceDishImages &operator=(const ServiceDishImages &) = delete;

    // The card colour for `url`; nothing means the preset's own colour.
    std::optional<QColor> getColor(const QString &url);

    // The picture's bytes; throws when it cannot be fetched (or, in a corner
    // colour mode, decoded). Logged either way.
    QCoro::Task<QByteArray> getImageFile(QString url);

    int fetchLimit() const { return m_fetchLimit; }
    int fetchesInProgress() const { return m_inProgress; }
    int downloadsRunning() const { return m_downloads; }

    // "image/png,image/bmp,…": what the image hosts are asked for.
    static QByteArray acceptHeader();
    // The limit a stored text gives: a decimal integer above 0, else 10.
    static int fetchLimitOf(const std::optional<QString> &stored);
    // The bottom-left (`left`) or bottom-right pixel; throws when the bytes
    // are no picture.
    static QColor cornerColor(const QByteArray &bytes, bool left);
    // "0:00:00.250000".
    static QString elapsedText(std::chrono::microseconds elapsed);

private:
    Links m_links;
    struct Waiter {
        std::coroutine_handle<> handle;
        bool *disposed;
    };
    // Suspends until a download slot is free; the slot is the caller's when
    // it resumes (release hands it over directly).
    struct SlotAwaiter {
        ServiceDishImages *service;
        bool disposed = false;
        bool await_ready();
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const;
    };
    void releaseSlot();
    void modeCheck();
    std::optional<QString> currentMode() const;
    ImageCacheManager &imageCache() const;
    QCoro::Task<QByteArray> download(QString url);

    QHash<QString, QColor> m_colors;
    std::optional<std::optional<QString>> m_mode;
    int m_inProgress = 0;
    int m_downloads = 0;
    int m_fetchLimit = kDefaultFetchLimit;
    std::deque<Waiter> m_waiting;
    // Suspends until the reply has finished, or until the service goes:
    // QCoro's own wait is not resumed once the reply is aborted or deleted
    // with its network manager.
    struct ReplyAwaiter {
        ServiceDishImages *service;
        QNetworkReply *reply;
        bool await_ready() const;
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const {}
    };
    struct Running {
        QPointer<QNetworkReply> reply;
        std::coroutine_handle<> handle;
    };
    void replyFinished(QNetworkReply *reply);
    // Downloads on the wire; the service aborts them and resumes their
    // fetches when it goes.
    QList<Running> m_running;
    LifeGuard m_life;
};

} // namespace gs
