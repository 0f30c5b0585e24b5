#include "request_texts.h"

namespace gs {

QString RequestTexts::errorConnection()
{
    return QStringLiteral("Не удалось подключиться к интернету");
}

QString RequestTexts::errorUnknown()
{
    return QStringLiteral("Что-то пошло не так");
}

QString RequestTexts::authErrorTitle()
{
    return QStringLiteral("Не удалось войти в аккаунт");
}

QString RequestTexts::alertRepeat()
{
    return QStringLiteral("Повторить");
}

} // namespace gs
