#pragma once

// Start-up as the display runs it (settings from nothing, preferences in a
// temporary folder), then helpers the QML tests call as `Testing`.
#include "app.h"
#include "async.h"
#include "config/config.h"
#include "registry.h"
#include "views/icons_bridge.h"
#include "vorlek_core/services/service_vorlek_build_config.h"
#include "vorlek_core/services/service_vorlek_design.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>

class Testing : public QObject {
    Q_OBJECT

public:
    // "basic", "classic", "modern".
    Q_INVOKABLE void setPreset(const QString &preset)
    {
        gs::registry().get<gs::ServiceVorlekDesign>().setDesignConfigType(preset);
    }
    // The brand's button radius, through a new build configuration.
    Q_INVOKABLE void setButtonRadius(double radius)
    {
        auto &service = gs::registry().get<gs::ServiceVorlekBuildConfig>();
        gs::BuildConfig config = service.getBuildConfig();
        config.generalConfig.designConfig.button_border_radius = radius;
        service.setBuildConfig(config);
    }
};

class QuickSetup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        gs::waitFor(gs::App::init(std::make_shared<gs::ConfigProduct>(gs::DeploymentSettings())));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        gs::IconsBridge::install(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("Testing"), &m_testing);
    }
    void cleanupTestCase() { gs::App::shutdown(); }

private:
    Testing m_testing;
};
