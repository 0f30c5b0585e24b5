#pragma once

#include "libs/mask_text_input_formatter.h"
#include "utils/clock.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace gs {

class SettingsPinGuard;

// One settings PIN dialog: the hidden input's edits go through the "####"
// mask, the entered digits are counted for the cells, and the button asks
// the PIN guard. The view closes the dialog with "true" when `submit` says so.
class DialogSettingsPinModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
    Q_PROPERTY(int count READ count NOTIFY codeChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    static constexpr int kLength = 4;

    // What the dialog needs from the rest of the display, asked when used.
    struct Links {
        // The terminal's PIN, else the deployment's; empty when neither sets one.
        std::function<QString()> settingsPin{};
        // Counts the wrong PINs and refuses attempts while locked.
        std::function<SettingsPinGuard &()> guard{};
    };

    explicit DialogSettingsPinModel(Links links, QObject *parent = nullptr);

    QString code() const { return m_formatter.getUnmaskedText(); }
    int count() const { return int(code().size()); }
    QString errorText() const { return m_errorText; }

    // One edit of the hidden input, from what it showed (text, selection)
    // to what it shows now; answers {text, cursor} to show instead.
    Q_INVOKABLE QVariantMap edit(const QString &oldText, int oldStart, int oldEnd, const QString &newText, int newStart, int newEnd);
    // True when the entered code is the settings PIN; otherwise the error
    // text says it is wrong, or how long attempts are refused.
    Q_INVOKABLE bool submit();

    // "30 с", "2 мин", "1 мин 30 с" (no break inside a number and its unit).
    static QString waitText(Millis wait);

Q_SIGNALS:
    void codeChanged();
    void errorTextChanged();

protected:
    // A model its view declares is made before its links are known; they
    // come before any binding reads it.
    void setLinks(Links links);

private:
    QString settingsPin() const { return m_links.settingsPin ? m_links.settingsPin() : QString(); }
    void setErrorText(const QString &text);

    Links m_links;

    MaskTextInputFormatter m_formatter;
    QString m_errorText;
};

} // namespace gs
