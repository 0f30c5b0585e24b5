// Build configurations come from a shipped file or a remote back end: any
// bytes must either read or fail with a JsonDecodeError (the font references
// of the document with an AppError), and whatever reads
// must write a document that reads again to the same text.

#include "input_limits.h"
#include "logger/logger.h"
#include "logger/logger_setup.h"
#include "registry.h"
#include "vorlek_core/models/build_config.h"
#include "vorlek_core/tools/fonts_loader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void installSilentLogger()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    gs::registry().registerSingleton<gs::Logger>(std::make_shared<gs::Logger>(gs::LogOutputs{}, gs::LogOutputs{}));
}

[[noreturn]] void fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    installSilentLogger();
    // As the back end's answer reaches the display: through the door.
    const gs::Json document = gs::parseBoundedJson(std::string_view(reinterpret_cast<const char *>(data), size));
    if (document.is_discarded())
        return 0;

    // The same document, as the configuration back end sends it, names the
    // font files to download.
    try {
        (void)gs::FontsLoader::downloadReferences(document);
    } catch (const gs::AppError &) {
    }

    std::optional<gs::BuildConfig> config;
    try {
        config = gs::BuildConfig::fromJson(document);
    } catch (const gs::JsonDecodeError &) {
        return 0;
    }
    for (const auto &[key, value] : config->textsModel.items())
        (void)config->getTranslate(QString::fromStdString(key));
    (void)gs::FontsLoader::fontFamilies(*config);

    const std::string written = config->toJson().dump();
    try {
        const std::string again = gs::BuildConfig::fromJson(gs::Json::parse(written)).toJson().dump();
        if (again != written)
            fail("written configuration changed on a second read", written + "\n" + again);
    } catch (const gs::JsonDecodeError &e) {
        fail("written configuration does not read", e.toString().toStdString());
    }
    return 0;
}
