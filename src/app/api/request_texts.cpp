/*
 * Looks each text up again at every call and caches nothing, so a caller that stores the result
 * keeps the text of that moment.
 */
#include "request_texts.h"

#include "vorlek_core/translate/app_translates.h"

namespace gs {

QString RequestTexts::errorConnection()
{
    return toString(AppTranslates::errorConnection);
}

QString RequestTexts::errorUnknown()
{
    return toString(AppTranslates::errorUnknown);
}

QString RequestTexts::authErrorTitle()
{
    return toString(AppTranslates::authErrorTitle);
}

QString RequestTexts::alertRepeat()
{
    return toString(AppTranslates::alertRepeat);
}

} // namespace gs
