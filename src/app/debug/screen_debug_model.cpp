/*
 * Carries out the debug screen's actions by calling the services behind m_links and then
 * signalling the view to read its properties again. Two signals split the work: fieldsChanged
 * covers the editable texts held in this object, changed covers values read from the services at
 * each call. Loading a configuration and going back to the built-in one are coroutines, so the
 * screen may be destroyed while they wait; code after a wait reaches the model only through a
 * guarded pointer.
 */
#include "screen_debug_model.h"

#include "app_error.h"
#include "async.h"
#include "logger/logger.h"
#include "tools/tools_flushbar.h"
#include "tools/tools_progress_indicator.h"
#include "tools/tools_storage.h"
#include "vorlek_core/services/service_vorlek_build_config.h"
#include "vorlek_core/services/service_vorlek_debug.h"
#include "vorlek_core/services/service_vorlek_design.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace gs {

namespace {

// The first chip is selected exactly when there is no override. With "dark" chosen the flags are
// false, false, true; an override outside the list selects no chip.
QVariantList chips(const QStringList &values, const std::optional<QString> &selected)
{
    QVariantList out;
    out << QVariantMap{{QStringLiteral("text"), QString::fromLatin1(ScreenDebugModel::kDefaultChip)},
                       {QStringLiteral("selected"), !selected.has_value()}};
    for (const QString &value : values)
        out << QVariantMap{{QStringLiteral("text"), value}, {QStringLiteral("selected"), selected == value}};
    return out;
}

// "Default" takes the override away.
std::optional<QString> overrideOf(const QString &chip)
{
    if (chip == QLatin1String(ScreenDebugModel::kDefaultChip))
        return std::nullopt;
    return chip;
}

} // namespace

ScreenDebugModel::ScreenDebugModel(Links links, QObject *parent) : QObject(parent), m_links(std::move(links)) {}

std::function<void()> &ScreenDebugModel::quitApplication()
{
    // The zero timer delays quitting until control is back in the event loop, so the calling
    // coroutine can finish first. The reference returned lets a caller replace the function.
    static std::function<void()> quit = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    return quit;
}

void ScreenDebugModel::open()
{
    // Assigns the members directly instead of using the setters, because the slow-request setters
    // would write the values straight back to the service.
    auto &s = m_links.storage();
    m_url = s.getStringNullable(QString::fromLatin1(kKeyDebugUrl)).value_or(QString());
    m_secret = s.getStringNullable(QString::fromLatin1(kKeyDebugSecret)).value_or(QString());
    m_slowUrl = m_links.debug().getSlowRequestsUrl();
    m_slowMs = m_links.debug().getSlowRequestsMs();
    Q_EMIT fieldsChanged();
    Q_EMIT changed();
}

QString ScreenDebugModel::presetLine() const
{
    // Shows the preset of the computed design, whereas presetChips() shows the override, so the
    // two can differ.
    return QStringLiteral("Current preset: ") + m_links.design().designConfig().preset.value_or(QStringLiteral("null"));
}

QString ScreenDebugModel::themeLine() const
{
    const auto theme = m_links.design().designConfig().color_theme;
    return QStringLiteral("Current theme: ") + (theme ? colorThemeName(*theme) : QStringLiteral("null"));
}

QVariantList ScreenDebugModel::presetChips() const
{
    return chips({QStringLiteral("basic"), QStringLiteral("classic"), QStringLiteral("modern")}, m_links.design().preset());
}

QVariantList ScreenDebugModel::themeChips() const
{
    return chips({QStringLiteral("light"), QStringLiteral("dark")}, m_links.design().colorTheme());
}

bool ScreenDebugModel::useDefaultConfig() const
{
    return m_links.debug().isUseDefaultConfig();
}

bool ScreenDebugModel::canUseBuiltInConfig() const
{
    return m_links.buildConfig().useDebugUrl() && m_links.loadAsset(QStringLiteral("assets/build_config.json")).has_value();
}

void ScreenDebugModel::setUrl(const QString &url)
{
    // Skipping equal values stops a two-way binding from signalling in circles. The new text stays
    // in this object until loadConfigTask() succeeds.
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT fieldsChanged();
}

void ScreenDebugModel::setSecret(const QString &secret)
{
    if (secret == m_secret)
        return;
    m_secret = secret;
    Q_EMIT fieldsChanged();
}

bool ScreenDebugModel::slowRequests() const
{
    return m_links.debug().isSlowRequests();
}

void ScreenDebugModel::setSlowRequestsUrl(const QString &text)
{
    if (text == m_slowUrl)
        return;
    m_slowUrl = text;
    // Unlike the Url and Secret fields, this is passed on at each edit, with no separate save
    // step.
    m_links.debug().setSlowRequestsUrl(text);
    Q_EMIT fieldsChanged();
}

void ScreenDebugModel::setSlowRequestsMs(const QString &text)
{
    if (text == m_slowMs)
        return;
    m_slowMs = text;
    m_links.debug().setSlowRequestsMs(text);
    Q_EMIT fieldsChanged();
}

bool ScreenDebugModel::savedLogsInFile() const
{
    return m_links.debug().isSavedLogsInFile();
}

void ScreenDebugModel::choosePreset(const QString &chip)
{
    try {
        m_links.design().setDesignConfigType(overrideOf(chip));
    } catch (...) {
        // The override stays as it was, with the design it made.
        logE(QStringLiteral("Failed to switch the preset to ") + chip, errorText(std::current_exception()));
    }
    // Sent after a failure too, so the chips go back to the override really in force.
    Q_EMIT changed();
}

void ScreenDebugModel::chooseTheme(const QString &chip)
{
    try {
        m_links.design().setDesignConfigColor(overrideOf(chip));
    } catch (...) {
        logE(QStringLiteral("Failed to switch the theme to ") + chip, errorText(std::current_exception()));
    }
    Q_EMIT changed();
}

void ScreenDebugModel::setUseDefaultConfig(bool value)
{
    // Set before the recompute. If that throws, the switch keeps its new value and the screens are
    // still told.
    m_links.debug().setUseDefaultConfig(value);
    try {
        m_links.design().onBuildConfigUpdate();
    } catch (...) {
        logE(QStringLiteral("Failed to recompute the design"), errorText(std::current_exception()));
    }
    m_links.announceDesign();
    Q_EMIT changed();
}

void ScreenDebugModel::setSlowRequests(bool value)
{
    m_links.debug().setSlowRequests(value);
    Q_EMIT changed();
}

void ScreenDebugModel::switchSavedLogsInFile()
{
    QPointer<ScreenDebugModel> self(this);
    // The lambda captures nothing on purpose: its closure is gone once this statement ends, while
    // parameters live in the coroutine's own frame until it finishes.
    detach([](QPointer<ScreenDebugModel> self, ServiceVorlekDebug &debug) -> QCoro::Task<void> {
        auto switching = debug.switchSavedLogsInFile();
        co_await std::move(switching);
        if (self)
            Q_EMIT self->changed();
    }(self, m_links.debug()));
}

void ScreenDebugModel::reset()
{
    m_links.forgetPairing();
}

void ScreenDebugModel::loadConfig()
{
    detach([](ScreenDebugModel *model) -> QCoro::Task<void> { co_await model->loadConfigTask(); }(this));
}

QCoro::Task<bool> ScreenDebugModel::loadConfigTask()
{
    // The fields may change, and the screen may close, while the fetch runs.
    const QString url = m_url;
    const QString secret = m_secret;
    QPointer<ScreenDebugModel> self(this);
    // A copy, so the overlay, storage and message bar stay reachable if the model is destroyed
    // during the fetch.
    const Links links = m_links;
    auto &progress = links.progress();
    const QString key = progress.show(false);
    auto &service = links.buildConfig();
    std::exception_ptr failure;
    try {
        auto fetching = service.fetchFromBackEnd(secret, url);
        BuildConfig fetched = co_await std::move(fetching);
        // A configuration the design cannot take must not leave the display
        // between two configurations: the one in use comes back.
        std::optional<BuildConfig> previous;
        // On a display with no configuration yet there is nothing to bring back, and the failure
        // is just passed on.
        if (service.hasBuildConfig())
            previous = service.getBuildConfig();
        try {
            service.setBuildConfig(std::move(fetched));
        } catch (...) {
            if (previous)
                service.setBuildConfig(std::move(*previous));
            throw;
        }
    } catch (...) {
        // C++ forbids co_await inside a handler, so the error is kept and the overlay is hidden
        // below on success and failure alike.
        failure = std::current_exception();
    }
    auto hiding = progress.hide(key);
    co_await std::move(hiding);
    if (failure) {
        logE(QStringLiteral("Failed update build config"), errorText(failure));
        links.flushbar().showError(QString::fromUtf8(kConfigFailed));
        co_return false;
    }
    // Saves the copies that were fetched with, not the fields, which may have been edited since.
    // Nothing is stored before this point, so a failed load keeps the earlier back end.
    service.setDebugUrl(url);
    service.setDebugSecret(secret);
    service.setUseDebugUrl(true);
    links.storage().putString(QString::fromLatin1(kKeyDebugUrl), url);
    links.storage().putString(QString::fromLatin1(kKeyDebugSecret), secret);
    links.announceDesign();
    if (self)
        Q_EMIT self->changed();
    links.flushbar().showMessage(QString::fromUtf8(kConfigUpdated));
    co_return true;
}

void ScreenDebugModel::useBuiltInConfig()
{
    detach([](ScreenDebugModel *model) -> QCoro::Task<void> { co_await model->useBuiltInConfigTask(); }(this));
}

QCoro::Task<void> ScreenDebugModel::useBuiltInConfigTask()
{
    QPointer<ScreenDebugModel> self(this);
    auto &service = m_links.buildConfig();
    service.restoreDebugDefaults();
    m_links.storage().remove(QString::fromLatin1(kKeyDebugUrl));
    m_links.storage().remove(QString::fromLatin1(kKeyDebugSecret));
    m_url.clear();
    m_secret.clear();
    Q_EMIT fieldsChanged();
    service.setUseDebugUrl(false);
    // The work on members is finished before this wait, as the model may be gone afterwards. If
    // init() throws, neither the signal nor the quit below happens.
    co_await service.init();
    if (self)
        Q_EMIT self->changed();
    // Outside the check above, so the application closes even when the screen has already gone.
    quitApplication()();
}

} // namespace gs
