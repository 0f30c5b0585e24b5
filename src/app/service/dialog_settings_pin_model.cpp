/*
 * Runs the settings PIN entry: edit passes input through the mask and renews the error text, and
 * submit has the guard compare the digits with the configured PIN. That PIN is fetched anew each
 * time, so a change while the dialog is open takes effect. With no PIN configured, the dialog says
 * so from the start and submit accepts nothing.
 */
#include "dialog_settings_pin_model.h"

#include "service/settings_pin_guard.h"
#include "vorlek_core/translate/app_translates.h"

namespace gs {

namespace {

QString noPinText()
{
    return toString(AppTranslates::settingsPinNotConfigured);
}

} // namespace

DialogSettingsPinModel::DialogSettingsPinModel(Links links, QObject *parent)
    : QObject(parent), m_formatter(QStringLiteral("####"), MaskTextInputFormatter::digitsFilter())
{
    setLinks(std::move(links));
}

void DialogSettingsPinModel::setLinks(Links links)
{
    m_links = std::move(links);
    setErrorText(settingsPin().isEmpty() ? noPinText() : QString());
}

QVariantMap DialogSettingsPinModel::edit(const QString &oldText, int oldStart, int oldEnd, const QString &newText, int newStart,
                                         int newEnd)
{
    // Taken before the formatter runs, because formatting changes what code() returns; the
    // comparison below then signals only real changes.
    const QString before = code();
    const TextEditingValue shown = m_formatter.formatEditUpdate({oldText, oldStart, oldEnd}, {newText, newStart, newEnd});
    // Typing removes an earlier wrong-code or lock message, while the notice about a missing PIN
    // stays.
    setErrorText(settingsPin().isEmpty() ? noPinText() : QString());
    if (code() != before)
        Q_EMIT codeChanged();
    return {{QStringLiteral("text"), shown.text}, {QStringLiteral("cursor"), shown.selectionEnd}};
}

bool DialogSettingsPinModel::submit()
{
    const QString pin = settingsPin();
    // Leaving before the guard is asked keeps an empty entry from being compared with an empty
    // PIN.
    if (pin.isEmpty()) {
        setErrorText(noPinText());
        return false;
    }
    const auto answer = m_links.guard().check(code(), pin);
    switch (answer.outcome) {
    case SettingsPinGuard::Outcome::Accepted:
        return true;
    // The wait is read without a check, so the guard must supply one with this outcome; with Wrong
    // it may be absent.
    case SettingsPinGuard::Outcome::Refused:
        setErrorText(fillPlaceholders(toString(AppTranslates::settingsPinLocked), {waitText(*answer.wait)}));
        return false;
    case SettingsPinGuard::Outcome::Wrong:
        break;
    }
    // The last free attempt starts the lock: its wait is shown at once.
    setErrorText(answer.wait ? fillPlaceholders(toString(AppTranslates::settingsPinLocked), {waitText(*answer.wait)})
                             : toString(AppTranslates::settingsPinErrorCode));
    return false;
}

QString DialogSettingsPinModel::waitText(Millis wait)
{
    // Rounded up so that a remaining millisecond still shows as 1 second; 59001 ms becomes 60
    // seconds and reads as 1 minute, and 89001 ms as 1 minute 30 seconds.
    const qint64 seconds = (wait.count() + 999) / 1000;
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    if (minutes == 0)
        return QStringLiteral("%1\u00a0с").arg(rest);
    if (rest == 0)
        return QStringLiteral("%1\u00a0мин").arg(minutes);
    return QStringLiteral("%1\u00a0мин %2\u00a0с").arg(minutes).arg(rest);
}

void DialogSettingsPinModel::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

} // namespace gs
