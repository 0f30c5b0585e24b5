#pragma once

#include <QCoro/QCoroTask>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace gs {

class Config;

// One state of the display drawn offscreen into a PNG, without any network:
// a developer's and reviewer's look at a view.
struct RenderOptions {
    std::optional<QString> contextFile;
    std::optional<QString> preset;
    std::optional<QString> theme;
    QSize size{1024, 768};
    // "alert", "confirm", "progress" or empty.
    QString show;
    QString output;
};

class RenderTool {
public:
    // Parses "WxH"; nothing for anything else.
    static std::optional<QSize> parseSize(const QString &text);
    // Completes with the process's exit code.
    static QCoro::Task<int> render(std::shared_ptr<Config> config, RenderOptions options);
};

} // namespace gs
