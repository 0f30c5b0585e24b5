#pragma once

#include "debug/debug_payload.h"

#include <QCoro/QCoroTask>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace gs {

class Config;
class ImageCacheManager;
class Navigator;
class ServiceAppContext;
class ServiceDialogs;
class ServiceLiveFreshness;
class ServiceVorlekDebug;
class ServiceVorlekDesign;
class SettingsPinGuard;
class ToolsFigma;
class ToolsFlushbar;
class ToolsProgressIndicator;

// One state of the display drawn offscreen into a PNG, without any network:
// a developer's and reviewer's look at a view.
struct RenderOptions {
    std::optional<QString> contextFile;
    std::optional<QString> preset;
    std::optional<QString> theme;
    QSize size{1024, 768};
    // One of RenderTool::stateNames(), or empty for the screen alone.
    QString show;
    QString output;
};

class RenderTool {
public:
    // What the states are drawn from and shown with. The tool runs start-up
    // itself, so each is looked up when a state uses it, not before.
    struct Links {
        // The shown context: a sample order, or none.
        std::function<ServiceAppContext &()> context;
        // Answers the pictures offline from a throwaway folder.
        std::function<ImageCacheManager &()> images;
        // The design mock-up over the pages.
        std::function<ToolsFigma &()> figma;
        // What the home screen's debug tap opens in the payload viewer.
        std::function<DebugPayload()> homePayload;
        std::function<ToolsProgressIndicator &()> progress;
        std::function<Navigator &()> navigator;
        // The connect, PIN and status dialogs.
        std::function<ServiceDialogs &()> dialogs;
        // Wrong PIN attempts so far; every PIN picture starts from none.
        std::function<SettingsPinGuard &()> pinGuard;
        std::function<ToolsFlushbar &()> flushbar;
        // Switched to each preset and theme drawn.
        std::function<ServiceVorlekDesign &()> design;
        // The bug icon's switch.
        std::function<ServiceVorlekDebug &()> debug;
        // Whether the screen is drawn as out of date.
        std::function<ServiceLiveFreshness &()> freshness;
    };

    // The named states a picture can show: alerts, a confirmation, the
    // progress overlay, a field with its error line in a dialog, the
    // notification line, and orders ("order-empty", "order-demo": modifiers,
    // a split line, points 1500, rounding down; "order-long": 30 lines
    // scrolled to the end, promotions only, rounding up; "order-points0":
    // points 0, rounding none), the identity cards ("client-photo": photo
    // through the image cache, greeting message, points 1 500;
    // "client-placeholder": a photo that fails, a long name, no message, no
    // points column; "anonym-qr", "anonym-plain": the invitation with and
    // without its QR code) and the payment layer ("pay-prompt",
    // "paid-anonym", "paid-client": Анна with 150 points earned), and
    // "stale": order-demo while the screen may be out of date.
    static const QStringList &stateNames();
    // The developer pages ("debug-payload", "debug-logs") look the same in
    // every design: drawn in the first preset and theme only. The bug icon
    // ("debug-overlay") follows the design.
    static bool followsDesign(const QString &state);
    // The presets, themes and sizes every named state is drawn in.
    static const QStringList &presets();
    static const QStringList &themes();
    static const QList<QSize> &sizes();
    // Sizes drawn for the scene audit only (no reference pictures, so the
    // repository does not grow with them).
    static const QList<QSize> &auditSizes();
    // "<state>-<preset>-<theme>-<W>x<H>.png".
    static QString pictureName(const QString &state, const QString &preset, const QString &theme, QSize size);

    // Parses "WxH"; nothing for anything else.
    static std::optional<QSize> parseSize(const QString &text);
    // Completes with the process's exit code.
    static QCoro::Task<int> render(std::shared_ptr<Config> config, Links links, RenderOptions options);
    // Every named state (or those of `states`) in every preset, theme and
    // size into `folder`, and an index.html showing them side by side when
    // `withIndex`. With `audit`, also in the audit's sizes, each picture's
    // scene audited (scene_audit.h) into `folder`/audit.json.
    static QCoro::Task<int> gallery(std::shared_ptr<Config> config, Links links, QString folder, bool withIndex, QStringList states = {},
                                    bool audit = false);
};

} // namespace gs
