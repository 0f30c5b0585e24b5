#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>

// Every fixed text of the display: X(key, built-in Russian text). The key is
// also the lookup name in the brand's `texts_model` and in the translation
// file. "%s" marks a value the caller fills in.
#define GS_APP_TRANSLATES(X)                                                                                          \
    X(errorUnknown, u"Что-то пошло не так")                                                                           \
    X(errorConnection, u"Не удалось подключиться к интернету")                                                        \
    X(alertAccept, u"Понятно")                                                                                        \
    X(alertRepeat, u"Повторить")                                                                                      \
    X(alertError, u"Ошибка")                                                                                          \
    X(authErrorTitle, u"Не удалось войти в аккаунт")                                                                  \
    X(buttonCancel, u"Отмена")                                                                                        \
    X(dialogConnectTitle, u"Подключить\u2028терминал")                                                                \
    X(dialogConnectMessage, u"Введите код, либо воспользуйтесь\nсканером QR\u2013кода")                              \
    X(dialogConnectFieldHint, u"Код")                                                                                 \
    X(dialogConnectButton, u"Принять")                                                                                \
    X(dialogConnectErrorCode, u"Неверный код")                                                                        \
    X(dialogConnectErrorData, u"Данные подключения некорректны")                                                      \
    X(profileGreeting, u"Привет,")                                                                                    \
    X(connectConfirmTitle, u"Подключение")                                                                            \
    X(connectConfirmMessage, u"Вы хотите подключить терминал в\u00a0ресторане %s?")                                   \
    X(connectConfirmAccept, u"Да, подключить")                                                                        \
    X(disconnectTitle, u"Подключение")                                                                                \
    X(disconnectMessage, u"Вы хотите отключить терминал в ресторане %s")                                              \
    X(disconnectAccept, u"Да, отключить")                                                                             \
    X(connectSuccessTitle, u"Вы подключены\nк\u00a0терминалу")                                                        \
    X(connectSuccessMessage, u"Терминал №%s\u2028в ресторане %s")                                                     \
    X(connectSuccessAction, u"Отвязать терминал")                                                                     \
    X(settingsPinTitle, u"Введите пинкод")                                                                            \
    X(settingsPinAction, u"Принять")                                                                                  \
    X(settingsPinErrorCode, u"Неверный код")                                                                          \
    X(settingsPinLocked, u"Много попыток,\nповторите через %s")                                             \
    X(settingsPinNotConfigured, u"Пинкод не настроен")                                                                \
    X(orderTitle, u"Заказ")                                                                                           \
    X(orderPromotions, u"Акций сработало")                                                                            \
    X(orderFutureBonuses, u"Начислится баллов")                                                                       \
    X(orderFutureBonusesAnonym, u"Вы могли бы накопить")                                                              \
    X(orderModifiersTitle, u"Добавки")                                                                                \
    X(orderMoreAbove, u"\u2191 ещё %s")                                                                            \
    X(orderStaleCue, u"Обновляем данные\u2026")                                                                 \
    X(orderSummaryName, u"Сумма заказа")                                                                              \
    X(orderSummaryDiscount, u"Скидка по акциям")                                                                      \
    X(orderSummaryPoints, u"Спишется баллов")                                                                         \
    X(orderSummaryTotal, u"Итого")                                                                                    \
    X(pluralBonusZero, u"Баллов")                                                                                     \
    X(pluralBonusOne, u"Балл")                                                                                        \
    X(pluralBonusTwo, u"Балла")                                                                                       \
    X(pluralBonusFew, u"Балла")                                                                                       \
    X(pluralBonusMany, u"Баллов")                                                                                     \
    X(pluralBonusOther, u"Баллов")                                                                                    \
    X(recommendationsTitle, u"Рекомендуем\nпопробовать")                                                              \
    X(dialogPaymentTitle, u"Оплата заказа")                                                                           \
    X(dialogPaymentMessage, u"Пожалуйста, оплатите заказ")                                                            \
    X(dialogPaymentSuccessTitle, u"Заказ оплачен")                                                                    \
    X(dialogPaymentSuccessMessageAnonym, u"Спасибо за заказ!")                                                        \
    X(dialogPaymentSuccessMessageClientName, u"%s, вам начислено")

namespace gs {

enum class AppTranslates {
#define GS_APP_TRANSLATES_ENUM(key, text) key,
    GS_APP_TRANSLATES(GS_APP_TRANSLATES_ENUM)
#undef GS_APP_TRANSLATES_ENUM
};

namespace translates {
// Every key, in table order.
std::span<const AppTranslates> all();
QString name(AppTranslates key);
QString builtInText(AppTranslates key);
std::optional<AppTranslates> fromName(const QString &name);
} // namespace translates

// Where the texts come from, handed in once where the display is composed,
// before the first text is shown. Each source is asked at every lookup, so a
// new build configuration shows at the next rebuild. A source left empty
// answers nothing: the built-in text, upper-cased.
struct TextSources {
    // The brand's override of a text, by the text's name.
    std::function<std::optional<QString>(const QString &name)> brandText;
    // The translation table's text, by the text's name.
    std::function<std::optional<QString>(const QString &name)> translation;
    // The design's `caps` switch: titles, buttons and labels upper-cased.
    std::function<bool()> upperCaseByDefault;
};
void setTextSources(TextSources sources);

// The text to show: the brand's override when it is not empty, else the
// translation table's, else the built-in text.
QString toString(AppTranslates key);

// Titles, buttons and labels: upper-cased unless the design's `caps` is off.
QString toUpperCaseIfDefault(AppTranslates key);
QString toUpperCaseIfDefault(const QString &text);
// Full Unicode upper-casing (ß becomes SS, Cyrillic included).
QString toUpperCaseFull(const QString &text);

// The word for loyalty points agreeing with `count`.
QString pluralBonus(qint64 count);
// Russian plural choice; 0, 1 and 2 pick their own texts before the rules.
// `other` serves counts that are not whole numbers.
QString plural(double count, const QString &zero, const QString &one, const QString &two, const QString &few,
               const QString &many, const QString &other);

// Fills each "%s" with the next value. A value that itself holds "%s" is not
// filled again.
QString fillPlaceholders(const QString &text, const QStringList &values);

} // namespace gs
