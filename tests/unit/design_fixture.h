#pragma once

// The unit fixture with a design service over a build configuration the
// test can replace (general design JSON), for tests of decided views.
#include "composition.h"
#include "home/design_snapshot.h"
#include "json_test_support.h"
#include "test_support.h"
#include "vorlek_core/services/build_config_source.h"
#include "vorlek_core/services/service_vorlek_design.h"

namespace gs::test {

struct DesignFixture : Fixture {
    std::shared_ptr<BuildConfig> config = std::make_shared<BuildConfig>();

    DesignFixture()
    {
        storage();
        auto held = config;
        registry().registerSingleton<BuildConfigSource>(
            std::make_shared<BuildConfigSource>(BuildConfigSource{[held] { return held.get(); }, [] { return Localization(); }}));
        registry().registerLazySingleton<ServiceVorlekDesign>([] { return std::make_shared<ServiceVorlekDesign>(designLinks()); });
    }
    ServiceVorlekDesign &design() { return registry().get<ServiceVorlekDesign>(); }
    // What a view builder is handed: the design as it stands, on `measure`.
    DesignSnapshot snapshot(DisplayMeasure measure = {}) { return DesignSnapshot::of(design(), measure); }
    void setGeneralDesign(const QString &designJson)
    {
        *config = BuildConfig::fromJson(json(QStringLiteral(R"({"general_config": {"config": %1}})").arg(designJson)));
        design().onBuildConfigUpdate();
    }
};

} // namespace gs::test
