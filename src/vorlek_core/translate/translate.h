#pragma once

#include "translator_service.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <optional>

namespace gs {

// The translation table: text key to text in the display's language, filled
// from the translation file at start-up. Empty cells are not taken, so they
// leave the built-in text in place.
class Translate {
public:
    static constexpr auto kLanguageCode = "ru";

    // Fills the table from the translation file `translator` reads.
    QCoro::Task<void> init(TranslatorService &translator);
    // Fills the table from one reading; logs the reading's errors, if any.
    void apply(const ReadTranslateFileResult &result);

    std::optional<QString> getTranslate(const QString &key) const;
    qsizetype size() const { return m_table.size(); }

private:
    QHash<QString, QString> m_table;
};

} // namespace gs
