#pragma once

#include "app_error.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace gs {

// One data line of the translation file: its key and its text per language.
struct TranslateRow {
    QString key;
    QMap<QString, QString> texts;
    bool operator==(const TranslateRow &) const = default;
};

struct ReadTranslateFileResult {
    std::vector<TranslateRow> rows;
    // "Неверный формат [line]\n" for each line that could not be read.
    QString error;
};

// The translation file is missing or is not UTF-8.
class TranslateFileError : public AppError {
public:
    using AppError::AppError;
};

// Reads the tab-separated translation file: header lines start with "Ключ"
// and name the language columns; every other line is a key and its texts,
// with "\n" written as backslash-n.
class TranslatorService {
public:
    static constexpr auto kDefaultPath = ":/assets/translate.txt";

    explicit TranslatorService(QString path = QString::fromLatin1(kDefaultPath));

    // Throws TranslateFileError when the file cannot be read or decoded.
    QCoro::Task<ReadTranslateFileResult> readTranslate();

    // Strict UTF-8; throws TranslateFileError on a malformed sequence.
    static QString decodeUtf8(const QByteArray &bytes);
    static ReadTranslateFileResult parseTranslate(const QString &text);

private:
    QString m_path;
};

} // namespace gs
