/*
 * Draws one state of the display into a PNG and reports the result as an exit code. The path is
 * strictly ordered: start-up fills the registry, the design and the order context are set, the
 * root QML view is loaded, an optional alert or progress overlay is raised, and after a fixed wait
 * the window is grabbed. The helpers take their services from the registry, so they work only
 * after App::init. They report trouble by throwing, and render() turns that into a log line and
 * code 1.
 */
#include "render_tool.h"

#include "app.h"
#include "async.h"
#include "logger/logger.h"
#include "models/app_context.h"
#include "registry.h"
#include "services/service_app_context.h"
#include "tools/navigator.h"
#include "tools/tools_progress_indicator.h"
#include "utils/clock.h"
#include "vorlek_core/services/service_vorlek_design.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QRegularExpression>

namespace gs {

namespace {

// Real time, not animation steps: a picture that takes longer than this to load is grabbed as it
// stands.
constexpr Millis kSettle{900};

void applyContext(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("cannot read the context file ") + path);
    const QByteArray text = file.readAll();
    // With exceptions off, malformed text yields a discarded value that is not an object, so
    // broken JSON and a valid "[1]" both end in the error below.
    const auto json = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (!json.is_object())
        throw AppError(QStringLiteral("the context file is not a JSON object: ") + path);
    registry().get<ServiceAppContext>().setContext(AppContext::fromJson(json));
}

// An empty name leaves the bare screen; an unknown one throws, which makes the whole render fail.
void showState(const QString &show)
{
    if (show == QLatin1String("progress")) {
        registry().get<ToolsProgressIndicator>().show(false);
    } else if (show == QLatin1String("alert")) {
        AlertRequest alert;
        alert.title = QStringLiteral("Не удалось подключиться к кассе");
        alert.isError = true;
        alert.isCancelable = false;
        alert.debugMessage = QStringLiteral("RequestException displayText[Сервер недоступен] key[errorConnection]");
        registry().get<Navigator>().showAlertDetached(std::move(alert));
    } else if (show == QLatin1String("confirm")) {
        AlertRequest alert;
        alert.title = QStringLiteral("Сбросить сопряжение с кассой?");
        alert.message = QStringLiteral("Экран перестанет показывать заказы, пока его не подключат снова.");
        alert.buttonText = QStringLiteral("Сбросить");
        alert.secondaryButtonText = QStringLiteral("Отмена");
        alert.onButtonTapResult = QStringLiteral("true");
        registry().get<Navigator>().showAlertDetached(std::move(alert));
    } else if (!show.isEmpty()) {
        throw AppError(QStringLiteral("unknown state to show: ") + show + QStringLiteral(" (alert, confirm, progress)"));
    }
}

} // namespace

std::optional<QSize> RenderTool::parseSize(const QString &text)
{
    // "1024x768" gives 1024 by 768; "9x100" fails for its single digit. Five digits at most keep
    // toInt() within range, and the limit below then turns away sizes such as "99999x100".
    static const QRegularExpression pattern(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    if (size.width() > 8192 || size.height() > 8192)
        return std::nullopt;
    return size;
}

// The parameters are taken by value because the coroutine still uses them after it suspends, when
// a caller's references could be gone.
QCoro::Task<int> RenderTool::render(std::shared_ptr<Config> config, RenderOptions options)
{
    int code = 0;
    try {
        co_await App::init(config);
        auto &design = registry().get<ServiceVorlekDesign>();
        if (options.preset)
            design.setDesignConfigType(options.preset);
        if (options.theme)
            design.setDesignConfigColor(options.theme);
        if (options.contextFile)
            applyContext(*options.contextFile);

        auto *engine = new QQmlApplicationEngine(qApp);
        App::setupEngine(*engine);
        // Must come before load(), since initial properties are applied while the root object is
        // created.
        engine->setInitialProperties({{QStringLiteral("fullScreen"), false},
                                      {QStringLiteral("renderMode"), true},
                                      {QStringLiteral("width"), options.size.width()},
                                      {QStringLiteral("height"), options.size.height()}});
        engine->load(QUrl(QStringLiteral("qrc:/GuestScreen/Main.qml")));
        // load() returns nothing, so failure shows as an empty root list; a root that is not a
        // window gives null too.
        auto *window = engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        if (!window)
            throw AppError(QStringLiteral("the root view could not be loaded"));
        showState(options.show);
        // Lets pictures load and the dialogs' fade-ins end.
        co_await delay(kSettle);
        const QImage image = window->grabWindow();
        // The format is named, so the output is PNG whatever the file's extension.
        if (image.isNull() || !image.save(options.output, "PNG"))
            throw AppError(QStringLiteral("cannot write ") + options.output);
        logI(QStringLiteral("rendered ") + options.output);
    } catch (...) {
        logE(QStringLiteral("render failed"), errorText(std::current_exception()));
        code = 1;
    }
    co_return code;
}

} // namespace gs
