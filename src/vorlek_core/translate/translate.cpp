/*
 * Keeps one language's texts from the parsed translation file in a hash that getTranslate reads.
 * If reading throws, init passes the exception on before the table is touched.
 */
#include "translate.h"

#include "logger/logger.h"

namespace gs {

QCoro::Task<void> Translate::init(TranslatorService &translator)
{
    auto reading = translator.readTranslate();
    const ReadTranslateFileResult result = co_await std::move(reading);
    apply(result);
}

void Translate::apply(const ReadTranslateFileResult &result)
{
    const QString language = QString::fromLatin1(kLanguageCode);
    for (const TranslateRow &row : result.rows) {
        const auto text = row.texts.constFind(language);
        // Rows add to the table: a later non-empty text replaces an earlier one for the same key,
        // an empty one leaves it.
        if (text != row.texts.cend() && !text->isEmpty())
            m_table.insert(row.key, *text);
    }
    logI(QStringLiteral("rows[%1] texts[%2]").arg(result.rows.size()).arg(m_table.size()));
    if (!result.error.isEmpty())
        logW(QStringLiteral("translate.txt: ") + result.error);
}

std::optional<QString> Translate::getTranslate(const QString &key) const
{
    const auto it = m_table.constFind(key);
    if (it == m_table.cend())
        return std::nullopt;
    return *it;
}

} // namespace gs
