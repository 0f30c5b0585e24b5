// The translation file is shipped beside the program, where anyone with
// access to the folder can change it: any bytes must either be refused as a
// whole (not UTF-8) or read line by line, and every row read must carry a
// usable key and texts without column separators.

#include "vorlek_core/translate/translator_service.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool usableKey(const QString &key)
{
    return !key.isEmpty() && key == key.trimmed() && !key.contains(QLatin1Char(' ')) && !key.contains(QLatin1Char('\t'))
        && !key.contains(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString text;
    try {
        text = gs::TranslatorService::decodeUtf8(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const gs::TranslateFileError &) {
        return 0;
    }
    const gs::ReadTranslateFileResult result = gs::TranslatorService::parseTranslate(text);
    for (const gs::TranslateRow &row : result.rows) {
        bool ok = usableKey(row.key);
        for (auto it = row.texts.cbegin(); ok && it != row.texts.cend(); ++it)
            ok = !it.value().contains(QLatin1Char('\t'));
        if (!ok) {
            std::fprintf(stderr, "bad row for key [%s]\n", row.key.toUtf8().constData());
            std::abort();
        }
    }
    return 0;
}
