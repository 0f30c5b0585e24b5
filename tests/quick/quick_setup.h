#pragma once

// Start-up as the display runs it (settings from nothing, preferences in a
// temporary folder), then helpers the QML tests call as `Testing`.
#include "../unit/http_test_server.h"
#include "app.h"
#include "logger/limited_console_output.h"
#include "async.h"
#include "config/config.h"
#include "home/screen_home_model.h"
#include "services/service_app_context.h"
#include "models/events.h"
#include "registry.h"
#include "service/settings_pin_guard.h"
#include "services/service_payloads.h"
#include "services/service_terminals.h"
#include "tools/navigator.h"
#include "tools/tools_event_bus.h"
#include "tools/tools_flushbar.h"
#include "views/icons_bridge.h"
#include "views/views_entry.h"
#include "vorlek_core/services/service_vorlek_build_config.h"
#include "vorlek_core/services/service_vorlek_debug.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "debug/desktop_share.h"
#include "logger/logger.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>

class Testing : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant serviceDialogResult MEMBER m_serviceDialogResult NOTIFY serviceDialogDone)

public:
    // "basic", "classic", "modern"; empty returns to the configured preset.
    Q_INVOKABLE void setPreset(const QString &preset)
    {
        gs::registry().get<gs::ServiceVorlekDesign>().setDesignConfigType(preset.isEmpty() ? std::nullopt : std::optional(preset));
    }
    // "light", "dark"; empty returns to the configured theme.
    Q_INVOKABLE void setTheme(const QString &theme)
    {
        gs::registry().get<gs::ServiceVorlekDesign>().setDesignConfigColor(theme.isEmpty() ? std::nullopt : std::optional(theme));
    }
    // The brand's button radius, through a new build configuration.
    Q_INVOKABLE void setButtonRadius(double radius)
    {
        auto &service = buildConfig();
        gs::BuildConfig config = service.getBuildConfig();
        config.generalConfig.designConfig.button_border_radius = radius;
        service.setBuildConfig(config);
    }
    // A new build configuration with this general design (JSON) and these
    // text overrides, announced as the debug screen announces one.
    Q_INVOKABLE void setBrand(const QString &designJson, const QString &textsJson)
    {
        auto &service = buildConfig();
        gs::BuildConfig config = service.getBuildConfig();
        config.generalConfig.designConfig = gs::DesignConfig::fromJson(gs::Json::parse(designJson.toStdString()));
        config.textsModel = gs::Json::parse(textsJson.toStdString());
        service.setBuildConfig(config);
        gs::registry().get<gs::ToolsEventBus>().post(gs::EventDesignUpdate{});
    }
    // Back to the shipped build configuration and no overrides.
    Q_INVOKABLE void resetDesign()
    {
        if (m_shipped)
            buildConfig().setBuildConfig(*m_shipped);
        gs::registry().get<gs::ToolsEventBus>().post(gs::EventDesignUpdate{});
        setPreset({});
        setTheme({});
    }
    // A new order context (JSON), or none for an empty text, as the broker
    // would deliver it; the home model rebuilds at once.
    Q_INVOKABLE void setContext(const QString &json)
    {
        auto &contexts = gs::registry().get<gs::ServiceAppContext>();
        if (json.isEmpty())
            contexts.clear();
        else
            contexts.setContext(gs::AppContext::fromJson(gs::Json::parse(json.toStdString())));
        gs::registry().get<gs::ScreenHomeModel>().rebuild();
    }
    // Whether the home model marks arriving order lines; a still screen
    // (renderMode) draws them as they stand.
    Q_INVOKABLE void setMarksArrivals(bool marks) { gs::registry().get<gs::ScreenHomeModel>().setMarksArrivals(marks); }
    // Whether a message holding `fragment` was logged since start.
    Q_INVOKABLE bool logged(const QString &fragment) const
    {
        for (const auto &e : gs::registry().get<gs::LimitedConsoleOutput>().getCash())
            if (e.origin.message.contains(fragment))
                return true;
        return false;
    }
    // A loopback image host serving a 40 x 40 green PNG at "<base>/<name>.png";
    // returns the base address. `stopImageServer` takes it away.
    Q_INVOKABLE QString startImageServer()
    {
        stopImageServer();
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(QColor(0, 160, 0));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_imageServer = std::make_unique<gs::test::HttpTestServer>();
        const std::string body = png.toStdString();
        m_imageServer->server.Get(R"(/[\w-]+\.png)", [body](const httplib::Request &, httplib::Response &res) {
            res.set_content(body, "image/png");
        });
        // Every answer is kept, so that a picture that failed can be told
        // apart: refused by the host, or never asked of it.
        m_imageServer->server.set_logger([host = m_imageServer.get()](const httplib::Request &req, const httplib::Response &res) {
            host->record(req.method + " " + req.target + " " + std::to_string(res.status));
        });
        m_imageServer->start();
        return m_imageServer->url();
    }
    Q_INVOKABLE void stopImageServer() { m_imageServer.reset(); }
    // What the image host answered so far, a line each ("GET /a.png 200").
    Q_INVOKABLE QString imageRequests() const
    {
        QStringList lines;
        if (m_imageServer)
            for (const QByteArray &line : m_imageServer->bodies())
                lines << QString::fromUtf8(line);
        return lines.join(QLatin1Char('\n'));
    }
    Q_INVOKABLE void showMessage(const QString &text) { gs::registry().get<gs::ToolsFlushbar>().showMessage(text); }
    // A service awaiting a dialog: `serviceDialogResult` holds what it got.
    Q_INVOKABLE void showServiceDialog(const QString &content, const QString &routeName, bool isCancelable)
    {
        m_serviceDialogResult = QStringLiteral("open");
        gs::detach([](Testing *self, gs::DialogRequest request) -> QCoro::Task<void> {
            auto shown = gs::registry().get<gs::Navigator>().showDialog(std::move(request));
            const QVariant result = co_await std::move(shown);
            self->m_serviceDialogResult = result;
            Q_EMIT self->serviceDialogDone();
        }(this, gs::DialogRequest{content, {}, routeName, isCancelable}));
    }

    // The terminal's settings PIN as a connect answer brings it; empty: none.
    Q_INVOKABLE void setSettingsPin(const QString &pin)
    {
        gs::ConnectResponse answer;
        answer.id = QStringLiteral("quick");
        answer.config.data = gs::TerminalConfigData{30, pin};
        gs::registry().get<gs::ServiceTerminals>().setData(answer);
    }
    // No wrong PIN so far, as after a restart.
    Q_INVOKABLE void resetPinGuard() { gs::registry().get<gs::SettingsPinGuard>() = gs::SettingsPinGuard(); }
    Q_INVOKABLE int wrongPins() const { return gs::registry().get<gs::SettingsPinGuard>().wrongInARow(); }
    Q_INVOKABLE bool isPaired() const { return gs::registry().get<gs::ServicePayloads>().data().has_value(); }

    // The developer tools: the bug icon's switch, a line logged as the
    // request log prints it (no caller prefix), what copy and share left.
    Q_INVOKABLE void setDebugEnabled(bool on) { gs::registry().get<gs::ServiceVorlekDebug>().setDebugEnabled(on); }
    Q_INVOKABLE void log(const QString &message) { gs::logger().log(gs::LogLevel::Info, message); }
    Q_INVOKABLE QString clipboard() const { return QGuiApplication::clipboard()->text(); }
    Q_INVOKABLE void clearClipboard() const { QGuiApplication::clipboard()->clear(); }
    Q_INVOKABLE QString lastNotification() const { return gs::registry().get<gs::ToolsFlushbar>().lastText(); }
    // Where sharing and the export dialog write (a temporary folder).
    Q_INVOKABLE QString shareFolder() const { return gs::DesktopShare::folder(); }
    Q_INVOKABLE bool fileExists(const QString &path) const { return QFile::exists(path); }
    Q_INVOKABLE QString fileText(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

Q_SIGNALS:
    void serviceDialogDone();

private:
    // The service, keeping the shipped configuration for `resetDesign`.
    gs::ServiceVorlekBuildConfig &buildConfig()
    {
        auto &service = gs::registry().get<gs::ServiceVorlekBuildConfig>();
        if (!m_shipped)
            m_shipped = service.getBuildConfig();
        return service;
    }

    QVariant m_serviceDialogResult;
    std::optional<gs::BuildConfig> m_shipped;
    std::unique_ptr<gs::test::HttpTestServer> m_imageServer;
};

class QuickSetup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        gs::DesktopShare::setFolderOverride(m_documents.path());
        gs::waitFor(gs::App::init(std::make_shared<gs::ConfigProduct>(gs::DeploymentSettings())));
        // As once the home screen has shown: the developer tools are off.
        gs::registry().get<gs::ServiceVorlekDebug>().setDebugEnabled(false);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        gs::App::setupEngine(*engine);
        gs::installImageProviders(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("Testing"), &m_testing);
    }
    void cleanupTestCase() { gs::App::shutdown(); }

private:
    QTemporaryDir m_documents;
    Testing m_testing;
};
