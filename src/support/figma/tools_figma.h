#pragma once

#include "app_error.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include "utils/life_guard.h"

namespace gs {

class HttpClient;
class ToolsEventBus;
class ToolsStorage;

// A failed mock-up load; its text is what the settings panel and the overlay show.
class FigmaError : public AppError {
public:
    using AppError::AppError;
};

// The developer's design mock-up: the Figma frame a pasted link points to,
// fetched as a PNG through Figma's images API, for laying over the running
// screens. The access token is a deployment setting and never leaves this
// class except in the request header (which the request log masks).
class ToolsFigma : public QObject {
    Q_OBJECT

public:
    static constexpr auto kFigmaUrlKey = "ToolsFigma.figmaUrlKey";
    static constexpr auto kFigmaEnabledKey = "ToolsFigma.figmaEnabledKey";
    static constexpr auto kDefaultApiUrl = "https://api.figma.com";

    static constexpr auto kErrorNoToken = "figmaToken is Empty. Please call ToolsFigma.init with figmaToken.";
    static constexpr auto kErrorNotExtracted = "Error: not extracted";
    static constexpr auto kErrorUnknown = "Error: UNKNOWN";
    static constexpr auto kErrorNoImageUrl = "Error: imageUrl == null";

    // The link and the switch are kept in `storage`; changes are announced on
    // `bus` too where there is one.
    ToolsFigma(std::shared_ptr<ToolsStorage> storage, std::shared_ptr<ToolsEventBus> bus);
    ~ToolsFigma() override;

    // The access token and the API's base URL from the deployment settings
    // (an empty or invalid base URL keeps Figma's own).
    void init(const QString &accessToken, const QString &apiUrl);

    // The stored link (shown after a restart, though nothing is loaded until
    // the link is set again).
    QString getFigmaUrl() const;
    bool isFigmaEnabled() const;
    // Stores the switch and announces it (EventFigmaUpdate and `changed`).
    void setFigmaEnabled(bool value);

    // Stores and loads `url`; a result that arrives after another link has
    // been set is dropped (then, and on failure, no bytes are returned).
    QCoro::Task<std::optional<QByteArray>> setFigmaUrl(QString url);
    // The PNG bytes of the frame the link points to; throws FigmaError (or
    // the transport failure when a server does not answer at all).
    QCoro::Task<QByteArray> loadFromUrl(QString url);

    // Shows a frame obtained elsewhere, as if the current link had loaded it
    // (the offscreen pictures, which use no network).
    void showFrame(const QByteArray &png);

    bool isLoading() const { return m_loading; }
    const std::optional<QByteArray> &image() const { return m_image; }
    const std::optional<QString> &error() const { return m_error; }
    QUrl apiUrl() const { return m_apiUrl; }

    // The file key and node id (with ":" for "-") of a frame link; nothing
    // when the link does not name both.
    struct FrameRef {
        QString fileKey;
        QString nodeId;
    };
    static std::optional<FrameRef> extract(const QString &url);

Q_SIGNALS:
    // Alongside EventFigmaUpdate, for the views.
    void changed();

private:
    void announce();

    std::shared_ptr<ToolsStorage> m_storage;
    std::shared_ptr<ToolsEventBus> m_bus;
    QString m_url;
    QString m_accessToken;
    QUrl m_apiUrl{QString::fromLatin1(kDefaultApiUrl)};
    bool m_loading = false;
    std::optional<QByteArray> m_image;
    std::optional<QString> m_error;
    // Counts links set, so the result of a replaced one can be recognised
    // even when the same link is typed again meanwhile.
    quint64 m_generation = 0;
    LifeGuard m_life;
    std::shared_ptr<HttpClient> m_api;
    std::shared_ptr<HttpClient> m_images;
};

} // namespace gs
