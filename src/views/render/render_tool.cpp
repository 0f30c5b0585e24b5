/*
 * Draws the display's screens to PNG files, one picture for render() or a whole set with its
 * reports for gallery(). Both install a stepped animation driver, initialise the app, fill an
 * offline image cache with painted pictures and call drawState() for each picture. drawState()
 * sets the design, the context and the overlays first, loads the root view in a new engine, opens
 * the dialog or page the state needs, lets the animations settle, then grabs the window. The
 * services behind Links outlive each engine, so every state has to set or clear what the one
 * before may have left in them. Errors are thrown as exceptions and become exit code 1 in the two
 * entry points.
 */
#include "render_tool.h"

#include "scene_audit.h"
#include "stepped_animation_driver.h"
#include "views/views_entry.h"

#include "app.h"
#include "async.h"
#include "engine_teardown.h"
#include "logger/limited_console_output.h"
#include "logger/logger.h"
#include "models/app_context.h"
#include "models/payload.h"
#include "service/dialog_connect_model.h"
#include "service/dialog_settings_pin_model.h"
#include "service/service_dialogs.h"
#include "service/settings_pin_guard.h"
#include "services/service_app_context.h"
#include "services/service_live_freshness.h"
#include "services/image_cache_manager.h"
#include "tools/navigator.h"
#include "tools/tools_flushbar.h"
#include "tools/tools_progress_indicator.h"
#include "vorlek_core/services/service_vorlek_debug.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "debug/screen_debug_model.h"
#include "debug/debug_data_model.h"
#include "figma/tools_figma.h"
#include "views/figma_bridge.h"
#include "logger/screen_logs_model.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QJsonObject>
#include <QJsonDocument>
#include <QJsonArray>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextStream>

namespace gs {

namespace {

// QFile takes resource paths (":/...") as well as paths on disk, so the built-in states and a
// context file given by the caller are read the same way.
QByteArray readContextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("cannot read the context file ") + path);
    return file.readAll();
}

void applyContextText(ServiceAppContext &contexts, const QByteArray &text, const QString &path)
{
    // The last argument turns parse exceptions off: malformed text gives a discarded value, which
    // is not an object either, so broken JSON and a top-level array or number end in the same
    // error.
    const auto json = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (!json.is_object())
        throw AppError(QStringLiteral("the context file is not a JSON object: ") + path);
    contexts.setContext(AppContext::fromJson(json));
}

void applyContext(ServiceAppContext &contexts, const QString &path)
{
    applyContextText(contexts, readContextFile(path), path);
}

// The states drawn from a context of the gallery's own (":/render/<state>.json").
const QStringList &contextStates()
{
    // A name here is also the name of its resource file: prepareState() builds the path from it,
    // showState() takes the state as complete without further action, and stateNames() adds it to
    // the gallery. A name without a file makes the drawing throw.
    static const QStringList names{QStringLiteral("order-demo"),    QStringLiteral("order-long"),       QStringLiteral("order-points0"),
                                   QStringLiteral("client-photo"),  QStringLiteral("client-placeholder"), QStringLiteral("anonym-qr"),
                                   QStringLiteral("anonym-plain"),  QStringLiteral("pay-prompt"),       QStringLiteral("paid-anonym"),
                                   QStringLiteral("paid-client"),   QStringLiteral("promo-one"),        QStringLiteral("promo-mixed"),
                                   QStringLiteral("promo-group-1"), QStringLiteral("promo-group-2"),    QStringLiteral("promo-group-3"),
                                   QStringLiteral("promo-group-4"), QStringLiteral("promo-markup"),     QStringLiteral("promo-long"),
                                   QStringLiteral("promo-failed"),  QStringLiteral("idle-eight"),       QStringLiteral("order-greeting"),
                                   QStringLiteral("order-greeting-pictures")};
    return names;
}

// Carousel states shown at another page than their first: the idle view's
// third picture ("3 / 8").
int idlePageOf(const QString &show)
{
    // Pages count from 0, so 2 is the third. 0 also means that there is nothing to turn, which is
    // what drawState() tests for.
    return show == QLatin1String("idle-eight") ? 2 : 0;
}

// The client photo of the render contexts, as the image host would serve it.
const QString kClientPhotoUrl = QStringLiteral("https://images.guest-screen.invalid/clients/anna.png");

// The cache is filled under this prefix plus a relative path, and the contexts must use the same
// addresses to find the pictures. render() also looks for the prefix in a context file's text to
// decide whether the pictures are needed at all.
const QString kGalleryImages = QStringLiteral("https://images.guest-screen.invalid/");

// Qt's PNG quality 80 is zlib's level 1: a fraction of the default level's
// time, for files about a third larger and the same pixels.
constexpr int kFastPng = 80;

void storePicture(ImageCacheManager &cache, const QString &path, const QImage &image)
{
    // The picture is encoded in memory because the cache takes bytes and a content type, as from a
    // download. The buffer must be open for writing before save() can use it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // zlib's fastest level: these pictures live for one run.
    image.save(&buffer, "PNG", kFastPng);
    if (!cache.store(QUrl(kGalleryImages + path), bytes, QByteArrayLiteral("image/png")))
        throw AppError(QStringLiteral("cannot put a gallery picture in the image cache: ") + path);
}

// A picture of soft shapes on a gradient between two hues.
QImage shapesPicture(QSize size, int hue, int number)
{
    // The fill covers the whole image, so its uninitialised pixels never show. Hues are taken
    // modulo 360 because fromHsv() accepts 0 to 359: with hue 315 the fifth shape would get 315 +
    // 80 = 395 and gets 35.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv(hue, 150, 230));
    gradient.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        painter.setBrush(QColor::fromHsv((hue + 20 * i) % 360, 90, 250, 90));
        // The number shifts the pattern of sizes and heights, so pictures of one size differ in
        // more than hue. For number 1 and a height of 800, the first circle has a radius of 800 *
        // (0.12 + 0.05) = 136.
        const double r = size.height() * (0.12 + 0.05 * ((number + i) % 4));
        painter.drawEllipse(QPointF(size.width() * (0.15 + 0.18 * i), size.height() * (0.3 + 0.12 * ((i * 3 + number) % 4))), r, r);
    }
    return image;
}

// A dish on a plate, on a background whose corners differ (left and right
// corner colours).
QImage dishPicture(int number)
{
    const QSize size(400, 300);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), 0);
    // Dish 6 shows why the modulo is needed: its right-hand hue is 6 * 55 + 30 = 360, one past the
    // range, and becomes 0.
    gradient.setColorAt(0, QColor::fromHsv((number * 55) % 360, 60, 240));
    gradient.setColorAt(1, QColor::fromHsv((number * 55 + 30) % 360, 80, 200));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 250, 248));
    painter.drawEllipse(QPointF(200, 150), 130, 110);
    painter.setBrush(QColor::fromHsv((number * 67 + 10) % 360, 200, 200));
    painter.drawEllipse(QPointF(200, 150), 80, 65);
    painter.setBrush(QColor::fromHsv((number * 67 + 100) % 360, 180, 160));
    painter.drawEllipse(QPointF(175, 135), 28, 24);
    return image;
}

// A restaurant's mark: a steaming bowl in a ring, wider than high as logos
// often are, on a transparent ground.
QImage logoPicture()
{
    const QSize size(480, 300);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before drawing; what is not
    // painted must stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor brand(0xC0, 0x39, 0x2B);
    painter.setPen(QPen(brand, 14));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(240, 150), 130, 130);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brand);
    // Angles are in sixteenths of a degree and run counter-clockwise from three o'clock. Starting
    // at 180 degrees and sweeping 180 more goes through the bottom, which leaves the lower half of
    // the ellipse: a bowl with its flat rim at y = 150 and its lowest point at 210.
    painter.drawChord(QRectF(160, 90, 160, 120), 180 * 16, 180 * 16);
    painter.drawRoundedRect(QRectF(205, 205, 70, 14), 7, 7);
    painter.setPen(QPen(QColor(0xE6, 0x7E, 0x22), 10, Qt::SolidLine, Qt::RoundCap));
    // Three curls at x = 205, 240 and 275, even about the ring's centre at 240, each rising from y
    // = 135 to 80 and clear of the rim below.
    for (int i = 0; i < 3; ++i) {
        const double x = 205 + 35 * i;
        QPainterPath steam(QPointF(x, 135));
        steam.cubicTo(QPointF(x - 14, 115), QPointF(x + 14, 100), QPointF(x, 80));
        painter.drawPath(steam);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE6, 0x7E, 0x22));
    painter.drawRect(QRectF(20, 140, 70, 20));
    painter.drawRect(QRectF(390, 140, 70, 20));
    return image;
}

// Pictures are drawn without any network: the image cache is a throwaway
// folder answered offline, holding the client photo and the promotion,
// dish and greeting pictures of the render contexts (an address it does
// not hold fails, and the placeholder or stub is drawn).
void prepareImages(ImageCacheManager &cache)
{
    // Static, so the folder stays until the program ends and is filled once: a later call in the
    // same run finds it set and returns.
    static std::unique_ptr<QTemporaryDir> folder;
    if (folder)
        return;
    folder = std::make_unique<QTemporaryDir>();
    // The folder and the offline mode come before the first store, so that the pictures land in
    // the temporary folder and no request goes out from here on.
    cache.setFolder(folder->path());
    cache.setOffline(true);
    QSvgRenderer svg(QStringLiteral(":/render/client-photo.svg"));
    QImage photo(256, 256, QImage::Format_ARGB32_Premultiplied);
    photo.fill(Qt::transparent);
    QPainter painter(&photo);
    svg.render(&painter);
    // Ended by hand because the photo is saved further down in the same scope, and a painter must
    // be done with an image before that image is read.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    if (!cache.store(QUrl(kClientPhotoUrl), bytes, QByteArrayLiteral("image/png")))
        throw AppError(QStringLiteral("cannot put the client photo in the image cache ") + folder->path());
    storePicture(cache, QStringLiteral("promos/summer.png"), shapesPicture(QSize(800, 800), 30, 1));
    // Converted to a format without an alpha channel, so that the contexts have one promotion
    // picture with the channel and one without.
    storePicture(cache, QStringLiteral("promos/coffee.png"), shapesPicture(QSize(800, 800), 20, 2).convertToFormat(QImage::Format_RGB32));
    for (int i = 1; i <= 6; ++i)
        storePicture(cache, QStringLiteral("dishes/dish-%1.png").arg(i), dishPicture(i));
    for (int i = 1; i <= 8; ++i)
        storePicture(cache, QStringLiteral("greetings/greeting-%1.png").arg(i), shapesPicture(QSize(1024, 768), (i * 45) % 360, i));
    storePicture(cache, QStringLiteral("logos/restaurant.png"), logoPicture());
}

// Order states are a context of the gallery's own, in place before the screen
// is made, so that its counters show their amounts without counting.
void prepareState(const RenderTool::Links &links, const QString &show)
{
    // A state with no branch here, such as a dialog, keeps the context its caller left: the file
    // given to render(), or the cleared one in gallery(). For the states with a branch, the
    // context set here replaces the caller's.
    if (show == QLatin1String("order-empty"))
        links.context().clear();
    else if (show.startsWith(QLatin1String("debug-")) || show == QLatin1String("figma-overlay"))
        applyContext(links.context(), QStringLiteral(":/render/order-demo.json"));
    else if (contextStates().contains(show))
        applyContext(links.context(), QStringLiteral(":/render/%1.json").arg(show));
    else if (show == QLatin1String("stale"))
        applyContext(links.context(), QStringLiteral(":/render/order-demo.json"));
    // Only its own picture shows the screen out of date.
    links.freshness().showForPicture(show == QLatin1String("stale"));
}

// The design mock-up over the pages, with a sample frame fed in directly.
void prepareFigma(ToolsFigma &figma, const QString &show)
{
    // Runs for every state, not just the overlay's own, because the setting lives in a service
    // that outlasts the engine: the state after the overlay has to turn it off again. It is
    // written on a change alone.
    const bool on = show == QLatin1String("figma-overlay");
    if (figma.isFigmaEnabled() != on)
        figma.setFigmaEnabled(on);
    if (!on)
        return;
    figma.showFrame(FigmaFrame::samplePng());
}

RootPayload samplePayload()
{
    // In these nested lists a list made up of pairs that each begin with a string becomes a JSON
    // object, so each inner {"name", value} is one member. A list with any other element would
    // turn into an array.
    return RootPayload::fromJson(Json{
        {"seconds_left", 300},
        {"payload",
         {{"connection", {{"terminal_id", "demo-terminal-1"}, {"component_name", "pos-plugin"}}},
          {"terminal_info",
           {{"terminal", {{"id", "demo-terminal-1"}, {"name", "Касса 1"}}},
            {"terminal_group", {{"id", "demo-group-1"}, {"name", "Основной зал"}}},
            {"restaurant", {{"name", "Демо-ресторан"}, {"company_name", "ООО «Демо»"}, {"address", "ул. Примерная, 1"}}}}}}}});
}

// What the operator did in a dialog state once it is on screen: a code typed
// and refused, a wrong PIN, five of them. A focused field's cursor blinks on
// a timer of its own, so it is hidden for the picture.
void actInState(QQuickWindow &window, const QString &show)
{
    // The other states are complete after showState() or are handled in actInDebugState(), and
    // return before any events are processed.
    if (!show.startsWith(QLatin1String("connect")) && !show.startsWith(QLatin1String("pin")))
        return;
    // The dialog is made once its request has reached the root view.
    QCoreApplication::processEvents();
    // Views of the root window are its children, not its content item's.
    QObject *root = &window;
    if (show.startsWith(QLatin1String("connect"))) {
        auto *input = root->findChild<QObject *>(QStringLiteral("fieldInput"));
        if (input)
            input->setProperty("cursorVisible", false);
        if (show == QLatin1String("connect-error")) {
            auto *model = root->findChild<DialogConnectModel *>();
            if (input && model) {
                // The same code goes to the field and to the model, so that the picture's text and
                // the model's state agree. It is set before the error, so the refusal stands on a
                // code already entered.
                input->setProperty("text", QStringLiteral("K7Q2-19"));
                model->setCode(QStringLiteral("K7Q2-19"));
                model->setWrongCode(true);
            }
        }
    } else if (show == QLatin1String("pin-error") || show == QLatin1String("pin-locked")) {
        auto *model = root->findChild<DialogSettingsPinModel *>();
        auto *input = root->findChild<QObject *>(QStringLiteral("code_input"));
        if (!model || !input)
            return;
        // Both PIN states end with the same typed "12" and one submit. The locked one submits
        // kFreeAttempts times before that, one more than the free attempts in total. The count
        // starts from zero because showState() has just put in a new guard.
        if (show == QLatin1String("pin-locked")) {
            for (int i = 0; i < SettingsPinGuard::kFreeAttempts; ++i)
                model->submit();
        }
        // The typed digits go through the model's edit(), and the field is given the text edit()
        // answers with rather than the raw digits, so it shows what the model makes of them.
        const QVariantMap shown = model->edit(QString(), 0, 0, QStringLiteral("12"), 2, 2);
        input->setProperty("text", shown.value(QStringLiteral("text")));
        model->submit();
    }
}

// The log lines the log viewer's picture shows: requests with a 404 and a
// 200 answer, preference lines, a warning and an error.
QList<LogEntry> sampleLogEntries()
{
    const QString day = QStringLiteral("2026-03-14 ");
    // Newest first, from 12:04:31 down to 12:04:10, so an answer stands above its own request.
    // Fixed times and texts keep the picture the same from run to run.
    const QStringList lines{
        day + QStringLiteral("12:04:31.120457 [I] Request <= [GET https://terminals.guest-screen.invalid/api/v1/payload/K7Q2-19] code[404] "
                             "headers[{\"content-type\":\"application/json\"}] data[{\"detail\":\"Payload not found\",\"code\":\"K7Q2-19\"}]"),
        day + QStringLiteral("12:04:31.002311 [I] Request => [GET https://terminals.guest-screen.invalid/api/v1/payload/K7Q2-19] headers[{}] data[]"),
        day + QStringLiteral("12:04:30.877002 [I] ToolsStorage getString[ServiceTerminals.keyTerminalId][display-7]"),
        day + QStringLiteral("12:04:29.410033 [W] [ServiceRabbit] Нет ответа от брокера 10 секунд, переподключаемся"),
        day + QStringLiteral("12:04:12.300870 [I] Request <= [POST https://terminals.guest-screen.invalid/api/v1/terminals/connect] code[200] "
                             "headers[{\"content-type\":\"application/json\"}] data[{\"id\":\"c1\",\"number\":7}]"),
        day + QStringLiteral("12:04:12.104410 [I] Request => [POST https://terminals.guest-screen.invalid/api/v1/terminals/connect] "
                             "headers[{\"Content-Type\":\"application/json\"}] data[{\"terminal_id\":\"demo-terminal-1\"}]"),
        day + QStringLiteral("12:04:11.980025 [I] ToolsStorage putString[ServicePayloads.keyStorage]"),
        day + QStringLiteral("12:04:10.500000 [E] [ScreenHomeModel] Failed get new token RequestException displayText[Сервер недоступен]"),
    };
    QList<LogEntry> entries = mapLogs(lines, false);
    // The size is read before the title is added, so the count covers the log lines and not the
    // title itself.
    entries << LogEntry::title(QStringLiteral("Logs End\nLines count[%1]\nMax Cash Size[%2]").arg(entries.size()).arg(LimitedConsoleOutput::kLimit));
    return entries;
}

// The developer pages over the home screen: the bug icon, the payload
// viewer searching "order" with the context's order open, the log viewer
// with its chips at work and the failed request open.
void actInDebugState(const RenderTool::Links &links, QQuickWindow &window, const QString &show)
{
    // The overlay state needs nothing done here: drawState() has already switched its icon on.
    // Each other debug state must have a branch below.
    if (!show.startsWith(QLatin1String("debug-")) || show == QLatin1String("debug-overlay"))
        return;
    // The page navigator as the root view sees it.
    QQmlExpression expression(qmlContext(&window), &window, QStringLiteral("ToolsNavigator"));
    // Evaluated in the root view's own context, so the name resolves as it does in the QML there.
    // A name that does not resolve gives no object, and the state fails here instead of producing
    // a picture without its page.
    auto *navigator = expression.evaluate().value<QObject *>();
    if (!navigator)
        throw AppError(QStringLiteral("the page navigator is missing"));
    QCoreApplication::processEvents();
    if (show == QLatin1String("debug-payload")) {
        // Works on a copy, so the fixed id goes into the picture's payload and not into the home
        // screen's own.
        DebugPayload home = links.homePayload();
        // The display's own id is made anew on every first start: the picture shows a fixed one.
        home.put(QStringLiteral("terminalId"), Json("display-demo-1"));
        const QVariant payload = QVariant::fromValue(DebugPayloadRef::of(std::move(home)));
        QMetaObject::invokeMethod(navigator, "openDebugData", Q_ARG(QVariant, payload));
        // The page exists once pending events have run; looking for it straight after the call
        // could find nothing and throw below.
        QCoreApplication::processEvents();
        QQuickItem *page = itemNamed(window.contentItem(), QStringLiteral("screenDebugData"));
        QQuickItem *input = page ? itemNamed(page, QStringLiteral("debugSearchInput")) : nullptr;
        auto *tree = page ? page->findChild<DebugDataModel *>() : nullptr;
        if (!input || !tree)
            throw AppError(QStringLiteral("the payload viewer did not open"));
        input->setProperty("text", QStringLiteral("order"));
        input->setProperty("cursorVisible", false);
        // The context's own order, opened.
        const QVariantList context = tree->items().value(2).toMap().value(QStringLiteral("children")).toList();
        // The nodes are a copy taken before any toggle, so opening one does not disturb the loop.
        // The html test wants a name that ends in "order" followed by an opening brace, so a plain
        // value of that name stays shut. If there is no third top-level item, the list is empty
        // and nothing is opened.
        for (const QVariant &value : context) {
            const QVariantMap node = value.toMap();
            if (node.value(QStringLiteral("kind")) == QLatin1String("list") && node.value(QStringLiteral("html")).toString().contains(QLatin1String("order</span> &nbsp;{")))
                tree->toggle(node.value(QStringLiteral("path")).toString());
        }
    } else if (show == QLatin1String("debug-logs")) {
        // One chip list serves twice: as a property of the page, and read back from here for
        // load(). readLogs is false, and the entries come from the sample lines below, which keeps
        // this run's own log out of the picture.
        const QVariantMap properties{{QStringLiteral("chips"), QStringList{QStringLiteral("Request"), QStringLiteral("ToolsStorage"), QString()}},
                                     {QStringLiteral("readLogs"), false}};
        QMetaObject::invokeMethod(navigator, "pushCupertino", Q_ARG(QVariant, QUrl(QStringLiteral("qrc:/GuestScreen/debug/ScreenLogs.qml"))),
                                  Q_ARG(QVariant, properties));
        QCoreApplication::processEvents();
        QQuickItem *page = itemNamed(window.contentItem(), QStringLiteral("screenLogs"));
        auto *logs = page ? page->findChild<ScreenLogsModel *>() : nullptr;
        if (!logs)
            throw AppError(QStringLiteral("the log viewer did not open"));
        logs->load(sampleLogEntries(), properties.value(QStringLiteral("chips")).toStringList());
        logs->longPressChip(QStringLiteral("ToolsStorage"));
        // Goes by position: the 404 answer is the first of the sample lines.
        logs->toggle(0);
    } else if (show == QLatin1String("debug-settings")) {
        QMetaObject::invokeMethod(navigator, "pushCupertino", Q_ARG(QVariant, QUrl(QStringLiteral("qrc:/GuestScreen/debug/ScreenDebug.qml"))),
                                  Q_ARG(QVariant, QVariantMap()));
        QCoreApplication::processEvents();
        QQuickItem *page = itemNamed(window.contentItem(), QStringLiteral("screenDebug"));
        auto *settings = page ? page->findChild<ScreenDebugModel *>() : nullptr;
        if (!settings)
            throw AppError(QStringLiteral("the debug settings did not open"));
        // A developer's back end typed in, the secret hidden behind dots.
        settings->setUrl(QStringLiteral("https://config.example/api/v01/config-app/app/"));
        settings->setSecret(QStringLiteral("Api-Key sample-not-a-secret"));
    } else {
        // showState() lets through any name that starts with "debug-", so a misspelt debug state
        // is caught here.
        throw AppError(QStringLiteral("unknown state to show: ") + show);
    }
}

// Puts the state on screen; the progress entry's key when it added one.
QString showState(const RenderTool::Links &links, const QString &show)
{
    // These states are made by the context alone, which prepareState() put in place before the
    // window. An empty key tells drawState() that there is no progress entry to hide.
    if (show == QLatin1String("order-empty") || contextStates().contains(show) || show == QLatin1String("stale"))
        return {};
    // The one state that returns a key; drawState() hides the entry with it after the engine has
    // ended.
    if (show == QLatin1String("progress"))
        return links.progress().show(false);
    if (show == QLatin1String("alert")) {
        AlertRequest alert;
        alert.title = QStringLiteral("Не удалось подключиться к кассе");
        alert.isError = true;
        alert.isCancelable = false;
        alert.debugMessage = QStringLiteral("RequestException displayText[Сервер недоступен] key[errorConnection]");
        links.navigator().showAlertDetached(std::move(alert));
    } else if (show == QLatin1String("confirm")) {
        AlertRequest alert;
        alert.title = QStringLiteral("Сбросить сопряжение с кассой?");
        alert.message = QStringLiteral("Экран перестанет показывать заказы, пока его не подключат снова.");
        alert.buttonText = QStringLiteral("Сбросить");
        alert.secondaryButtonText = QStringLiteral("Отмена");
        alert.onButtonTapResult = QStringLiteral("true");
        links.navigator().showAlertDetached(std::move(alert));
    } else if (show == QLatin1String("field")) {
        // The navigator is a parameter and not a capture: a coroutine's parameters live in its
        // frame, while captures live in the lambda object, which is gone at the end of this
        // statement although the dialog's task runs on.
        detach([](Navigator &navigator) -> QCoro::Task<void> {
            auto shown = navigator.showDialog(
                DialogRequest{QStringLiteral("widgets/WidgetFieldSample.qml"), {}, QStringLiteral("field"), true});
            co_await std::move(shown);
        }(links.navigator()));
    } else if (show.startsWith(QLatin1String("connect"))) {
        // Started and not awaited: this function returns at once, and the picture is taken while
        // the dialog is open. actInState() finds it after processing events.
        detach(links.dialogs().showConnect(false));
    } else if (show.startsWith(QLatin1String("pin"))) {
        // Every picture starts from no wrong attempt.
        links.pinGuard() = SettingsPinGuard();
        detach(links.dialogs().showSettingsPin());
    } else if (show == QLatin1String("status")) {
        links.navigator().showAlertDetached(links.dialogs().statusAlert(samplePayload()));
    } else if (show == QLatin1String("notification")) {
        links.flushbar().showMessage(QStringLiteral("Экран подключён к кассе «Касса 1»"));
    } else if (show.startsWith(QLatin1String("debug-")) || show == QLatin1String("figma-overlay")) {
        // Acted on in the window (actInDebugState), or before the window (prepareFigma).
    } else if (!show.isEmpty()) {
        // An empty name is allowed and means the plain screen on the context in place. Any other
        // unknown name fails with the list of valid ones.
        throw AppError(QStringLiteral("unknown state to show: ") + show + QStringLiteral(" (") + RenderTool::stateNames().join(QStringLiteral(", "))
                       + QLatin1Char(')'));
    }
    return {};
}

// What a state drew: its picture, the texts it cut short and, when asked,
// what the scene audit found in it.
struct DrawnState {
    // Null when the window could not be grabbed; render() and gallery() both treat that as a
    // failure to write the picture.
    QImage image;
    QStringList truncated;
    QList<AuditFinding> findings;
    // Stays 0, and findings stays empty, when no audit was asked for.
    qint64 auditMs = 0;
};

// The developer's own pages and the design mock-up are never shown to a guest.
bool guestFacing(const QString &show)
{
    // drawState() hands the result to the scene audit, which is told in this way whether a guest
    // would see the picture. The bug icon's state counts as a developer's picture too.
    return !show.startsWith(QLatin1String("debug-")) && show != QLatin1String("figma-overlay");
}

// Draws one state in a window of its own, with the design switched first.
QCoro::Task<DrawnState> drawState(const RenderTool::Links &links, QString show, std::optional<QString> preset, std::optional<QString> theme, QSize size,
                              SteppedAnimationDriver *driver, bool audit = false)
{
    // links is a reference held across the awaits in this coroutine, and driver is a plain
    // pointer. Both callers await the task before their own frame ends, which keeps the two alive;
    // a detached call would not.
    auto &design = links.design();
    design.setDesignConfigType(preset);
    design.setDesignConfigColor(theme);

    prepareState(links, show);
    prepareFigma(links.figma(), show);
    // The bug icon only where it is the point of the picture.
    links.debug().setDebugEnabled(show == QLatin1String("debug-overlay"));
    // Ended as the display's exit ends its engine, on the error paths too.
    struct EngineEnd {
        void operator()(QQmlApplicationEngine *engine) const { destroyEngine(engine); }
    };
    // The deleter runs on every way out, so an exception from the steps below still ends the
    // engine through destroyEngine() before the caller goes on.
    std::unique_ptr<QQmlApplicationEngine, EngineEnd> engine(new QQmlApplicationEngine);
    App::setupEngine(*engine);
    // Set before load(), because initial properties are applied while the root object is created:
    // the window has its final size from the start and is not resized afterwards.
    engine->setInitialProperties({{QStringLiteral("fullScreen"), false},
                                  {QStringLiteral("renderMode"), true},
                                  {QStringLiteral("width"), size.width()},
                                  {QStringLiteral("height"), size.height()}});
    engine->load(rootViewUrl());
    // The list is empty when the QML failed to load, and the cast gives null when the root is not
    // a window; both end in the error below.
    auto *window = engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine->rootObjects().first());
    if (!window)
        throw AppError(QStringLiteral("the root view could not be loaded"));
    // The order matters: showState() opens the dialog, and the two calls after it look for that
    // dialog or push a page over the loaded root view.
    const QString progressKey = showState(links, show);
    actInState(*window, show);
    actInDebugState(links, *window, show);
    // The page is turned at half of the steps, which leaves the other half for the carousel's
    // movement to finish. For idle-eight idlePageOf() gives 2; for the other states it gives 0 and
    // the callback does nothing.
    driver->settle(SteppedAnimationDriver::kSettleSteps, [&](int i) {
        // Once the carousel has its pages.
        if (const int page = idlePageOf(show); page && i == SteppedAnimationDriver::kSettleSteps / 2) {
            if (QQuickItem *idle = itemNamed(window->contentItem(), QStringLiteral("widgetIdle")))
                QMetaObject::invokeMethod(idle, "showPage", Q_ARG(QVariant, page));
        }
    });
    waitForPictures(window);
    // Braced initialisers run from left to right, so the window is grabbed before its texts are
    // read.
    DrawnState drawn{window->grabWindow(), truncatedTexts(window->contentItem()), {}, 0};
    if (audit) {
        // The audit needs the window still alive and the picture already taken, so it stands
        // between the grab and the end of the engine. Its time is measured apart from the drawing.
        QElapsedTimer timer;
        timer.start();
        drawn.findings = auditScene(*window, drawn.image, guestFacing(show));
        drawn.auditMs = timer.elapsed();
    }
    // Loads finished or cancelled before the engine goes; the next state's
    // engine finds no picture of this one still on its way.
    engine.reset();
    // The entry belongs to the progress service, not to the engine that has just ended; left
    // there, it would carry over into the next state. The hiding is awaited, so it is finished
    // when the caller draws again.
    if (!progressKey.isEmpty()) {
        auto hiding = links.progress().hide(progressKey);
        co_await std::move(hiding);
    }
    co_return drawn;
}

// Goes through the same loops, with the same skip, as gallery() and takes names from
// pictureName(), so each link matches a file written there. A change to one set of loops must be
// made in the other. Links are bare file names, which work because the page lies in the same
// folder as the pictures.
QString indexHtml(const QStringList &states, const QList<QSize> &sizes)
{
    QString html;
    QTextStream out(&html);
    out << "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Guest Screen gallery</title>\n"
           "<style>body{font-family:sans-serif;background:#444;color:#eee}figure{display:inline-block;margin:8px}"
           "img{width:384px;border:1px solid #888}figcaption{font-size:12px}</style></head><body>\n"
           "<h1>Guest Screen gallery</h1>\n";
    for (const QSize &size : sizes) {
        for (const QString &state : states) {
            out << "<h2>" << state << " " << size.width() << "x" << size.height() << "</h2>\n<div>\n";
            for (const QString &preset : RenderTool::presets()) {
                for (const QString &theme : RenderTool::themes()) {
                    if (!RenderTool::followsDesign(state) && (preset != RenderTool::presets().first() || theme != RenderTool::themes().first()))
                        continue;
                    const QString name = RenderTool::pictureName(state, preset, theme, size);
                    out << "<figure><a href=\"" << name << "\"><img src=\"" << name << "\" alt=\"" << name << "\"></a><figcaption>"
                        << preset << " " << theme << "</figcaption></figure>\n";
                }
            }
            out << "</div>\n";
        }
    }
    out << "</body></html>\n";
    return html;
}

} // namespace

const QStringList &RenderTool::stateNames()
{
    // Built once, in the order the gallery draws and lists the states. A name added here also
    // needs handling in showState() or, for a debug page, in actInDebugState(); otherwise a full
    // gallery run ends in an error.
    static const QStringList names = [] {
        QStringList all{QStringLiteral("alert"), QStringLiteral("confirm"), QStringLiteral("progress"), QStringLiteral("field"),
                        QStringLiteral("notification"), QStringLiteral("order-empty")};
        all += contextStates();
        all += QStringLiteral("stale");
        all += QStringList{QStringLiteral("connect"), QStringLiteral("connect-error"), QStringLiteral("pin"),
                           QStringLiteral("pin-error"), QStringLiteral("pin-locked"), QStringLiteral("status")};
        all += QStringList{QStringLiteral("debug-overlay"), QStringLiteral("debug-payload"), QStringLiteral("debug-logs"),
                           QStringLiteral("debug-settings")};
        all += QStringLiteral("figma-overlay");
        return all;
    }();
    return names;
}

bool RenderTool::followsDesign(const QString &state)
{
    // A state named here is drawn once per size, in the first preset and theme, instead of six
    // times. With 40 states, 4 of them named here, one size takes 36 * 6 + 4 = 220 pictures. The
    // bug icon over the home screen is not among them and is drawn in every design.
    return state != QLatin1String("debug-payload") && state != QLatin1String("debug-logs")
        && state != QLatin1String("debug-settings") && state != QLatin1String("figma-overlay");
}

const QStringList &RenderTool::presets()
{
    // The first preset, like the first theme below, is the one used for states that do not follow
    // the design, so a new order renames their files.
    static const QStringList names{QStringLiteral("basic"), QStringLiteral("classic"), QStringLiteral("modern")};
    return names;
}

const QStringList &RenderTool::themes()
{
    static const QStringList names{QStringLiteral("light"), QStringLiteral("dark")};
    return names;
}

const QList<QSize> &RenderTool::sizes()
{
    static const QList<QSize> sizes{QSize(1024, 768), QSize(768, 768)};
    return sizes;
}

const QList<QSize> &RenderTool::auditSizes()
{
    // Drawn in addition to sizes() when an audit is asked for. gallery() tells the two lists apart
    // by looking a size up in sizes(), so a size in both would be drawn twice.
    static const QList<QSize> sizes{QSize(1920, 1080), QSize(1280, 800)};
    return sizes;
}

QString RenderTool::pictureName(const QString &state, const QString &preset, const QString &theme, QSize size)
{
    // The three texts are put in by one call, so a percent sign inside one of them is not taken
    // for a place marker. The result reads like order-demo-basic-light-1024x768.png.
    return QStringLiteral("%1-%2-%3-%4x%5.png").arg(state, preset, theme).arg(size.width()).arg(size.height());
}

std::optional<QSize> RenderTool::parseSize(const QString &text)
{
    // Two to five digits on each side keep toInt() within range. "1024x768" passes, "9x9" does not
    // match, and "10000x800" matches but fails the limit of 8192 below.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    if (size.width() > 8192 || size.height() > 8192)
        return std::nullopt;
    return size;
}

QCoro::Task<int> RenderTool::render(std::shared_ptr<Config> config, Links links, RenderOptions options)
{
    int code = 0;
    SteppedAnimationDriver driver;
    // Installed before the app is initialised and removed after the try block, so it is taken out
    // after a failure as well as after a success.
    driver.install();
    try {
        co_await App::init(config);
        // Read before the images are prepared, because the raw text decides whether they are
        // needed; without a file it is empty and the state's name alone decides.
        const QByteArray context = options.contextFile ? readContextFile(*options.contextFile) : QByteArray();
        // Drawing the gallery's pictures takes most of a start: only for its
        // own states and for a context that shows them.
        if (!options.show.isEmpty() || context.contains(kGalleryImages.toUtf8()))
            prepareImages(links.images());
        // Applied once the cache is ready, so that a picture named in the file is already there
        // when the context asks for it. A state that brings its own context replaces this one in
        // prepareState().
        if (options.contextFile)
            applyContextText(links.context(), context, *options.contextFile);
        auto drawing = drawState(links, options.show, options.preset, options.theme, options.size, &driver);
        const QImage image = (co_await std::move(drawing)).image;
        // The format is named, so the output is a PNG whatever the file's extension says.
        if (image.isNull() || !image.save(options.output, "PNG", kFastPng))
            throw AppError(QStringLiteral("cannot write ") + options.output);
        logI(QStringLiteral("rendered ") + options.output);
    } catch (...) {
        // Nothing is thrown on to the caller: the reason goes to the log, and the exit code is all
        // that tells a failed run from a good one.
        logE(QStringLiteral("render failed"), errorText(std::current_exception()));
        code = 1;
    }
    driver.uninstall();
    co_return code;
}

QCoro::Task<int> RenderTool::gallery(std::shared_ptr<Config> config, Links links, QString folder, bool withIndex, QStringList states, bool audit)
{
    int code = 0;
    SteppedAnimationDriver driver;
    driver.install();
    try {
        // mkpath() also succeeds when the folder exists already, so a gallery can be drawn over an
        // earlier one; files of the same name are overwritten.
        if (!QDir().mkpath(folder))
            throw AppError(QStringLiteral("cannot create the folder ") + folder);
        co_await App::init(config);
        prepareImages(links.images());
        if (states.isEmpty())
            states = stateNames();
        // Two sizes without an audit, four with one: a full run of all states takes 440 or 880
        // pictures.
        const QList<QSize> drawnSizes = audit ? sizes() + auditSizes() : sizes();
        // Every picture's texts that were cut short, for the picture test.
        QJsonObject truncated;
        // The findings of all pictures go into one flat list, so each entry has to carry the
        // state, design and size it came from.
        QJsonArray findings;
        int audited = 0;
        qint64 auditMs = 0;
        for (const QSize &size : drawnSizes) {
            // The audit's own sizes have no reference pictures: zlib's
            // fastest level is enough for a look at a finding.
            const bool reference = sizes().contains(size);
            for (const QString &state : states) {
                for (const QString &preset : presets()) {
                    for (const QString &theme : themes()) {
                        if (!RenderTool::followsDesign(state) && (preset != presets().first() || theme != themes().first()))
                            continue;
                        // Every state starts from no context: the empty order.
                        links.context().clear();
                        auto drawing = drawState(links, state, preset, theme, size, &driver, audit);
                        const DrawnState drawn = co_await std::move(drawing);
                        const QString name = pictureName(state, preset, theme, size);
                        const QString path = QDir(folder).filePath(name);
                        // A quality of -1 is Qt's default compression. One failed picture ends the
                        // whole run: those already saved stay, but neither the reports nor the
                        // index are written.
                        if (drawn.image.isNull() || !drawn.image.save(path, "PNG", reference ? -1 : kFastPng))
                            throw AppError(QStringLiteral("cannot write ") + path);
                        if (!drawn.truncated.isEmpty())
                            truncated.insert(name, QJsonArray::fromStringList(drawn.truncated));
                        // Counts every picture drawn, with or without an audit, and goes into the
                        // report as its total; a report with no findings still shows how much was
                        // looked at.
                        ++audited;
                        auditMs += drawn.auditMs;
                        for (const AuditFinding &finding : drawn.findings) {
                            QJsonObject entry{{QStringLiteral("state"), state},
                                              {QStringLiteral("preset"), preset},
                                              {QStringLiteral("theme"), theme},
                                              {QStringLiteral("size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height())},
                                              {QStringLiteral("picture"), name}};
                            const QJsonObject found = finding.toJson();
                            // The finding's own fields are added last, and insert() replaces a
                            // value under the same key, so a field named like one of the five
                            // above would win.
                            for (auto it = found.begin(); it != found.end(); ++it)
                                entry.insert(it.key(), it.value());
                            findings.append(entry);
                        }
                    }
                }
            }
        }
        // Written in every run, even when no text was cut, so a reader finds a file with an empty
        // object rather than none. QSaveFile writes to a temporary file and puts it in place on
        // commit(), so a failed write leaves an earlier report as it was.
        QSaveFile cut(QDir(folder).filePath(QStringLiteral("truncated.json")));
        if (!cut.open(QIODevice::WriteOnly) || cut.write(QJsonDocument(truncated).toJson()) < 0 || !cut.commit())
            throw AppError(QStringLiteral("cannot write ") + cut.fileName());
        if (audit) {
            QSaveFile report(QDir(folder).filePath(QStringLiteral("audit.json")));
            const QJsonObject body{{QStringLiteral("pictures"), audited}, {QStringLiteral("findings"), findings}};
            if (!report.open(QIODevice::WriteOnly) || report.write(QJsonDocument(body).toJson()) < 0 || !report.commit())
                throw AppError(QStringLiteral("cannot write ") + report.fileName());
            logI(QStringLiteral("audit: %1 findings in %2 pictures, %3 ms of audit").arg(findings.size()).arg(audited).arg(auditMs));
        }
        if (withIndex) {
            // Written last and on request, from the states and sizes just drawn, so a run limited
            // to a few states gets an index of those alone.
            QFile index(QDir(folder).filePath(QStringLiteral("index.html")));
            if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate) || index.write(indexHtml(states, drawnSizes).toUtf8()) < 0)
                throw AppError(QStringLiteral("cannot write ") + index.fileName());
        }
        logI(QStringLiteral("gallery written to ") + folder);
    } catch (...) {
        logE(QStringLiteral("gallery failed"), errorText(std::current_exception()));
        code = 1;
    }
    // Reached on both paths, since the catch above handles every exception.
    driver.uninstall();
    co_return code;
}

} // namespace gs
