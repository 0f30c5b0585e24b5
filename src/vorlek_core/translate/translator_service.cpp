/*
 * Turns the translation file into rows of a key and its texts per language code. readTranslate
 * loads the bytes, decodeUtf8 makes text of them, and parseTranslate walks the lines, where the
 * latest header line decides how the cells of the lines below it are named. A file that cannot be
 * opened or decoded throws, while a line that throws is noted in the result and reading goes on.
 */
#include "translator_service.h"

#include <QFile>
#include <QStringDecoder>

namespace gs {

namespace {

const QString kBackslashN = QStringLiteral("\\n");

QString unescapeLineBreaks(QString text)
{
    return text.replace(kBackslashN, QStringLiteral("\n"));
}

QStringList readHeader(const QString &line)
{
    QStringList codes;
    const QStringList cells = line.split(QLatin1Char('\t'));
    // Cell 0 is the key column's title, so codes[i] belongs to cell i + 1 of a data line. Trimming
    // also drops a trailing carriage return: "RU\r" becomes "ru".
    for (qsizetype i = 1; i < cells.size(); ++i)
        codes << unescapeLineBreaks(cells[i].toLower().trimmed());
    return codes;
}

std::optional<TranslateRow> readDataLine(const QString &line, const QStringList &codes)
{
    const QStringList cells = line.split(QLatin1Char('\t'));
    QString key = cells.first();
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('\t'));
    key = key.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    TranslateRow row{key, {}};
    for (qsizetype i = 0; i < codes.size(); ++i) {
        QString text;
        // A line with fewer cells than the header still gets an entry for each code, with empty
        // text.
        if (i + 1 < cells.size()) {
            text = unescapeLineBreaks(cells[i + 1]);
            // With CRLF line ends, the split at newline leaves the carriage return on the last
            // cell.
            if (text.endsWith(QLatin1Char('\r')))
                text.chop(1);
        }
        row.texts.insert(codes[i], text);
    }
    return row;
}

} // namespace

TranslatorService::TranslatorService(QString path) : m_path(std::move(path)) {}

QCoro::Task<ReadTranslateFileResult> TranslatorService::readTranslate()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw TranslateFileError(QStringLiteral("translation file %1 cannot be read: %2").arg(m_path, file.errorString()));
    const QByteArray bytes = file.readAll();
    co_return parseTranslate(decodeUtf8(bytes));
}

QString TranslatorService::decodeUtf8(const QByteArray &bytes)
{
    // Stateless: a sequence cut off at the end is an error, not pending input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens in this conversion to QString, so hasError is meaningful only after it.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw TranslateFileError(QStringLiteral("translation file is not valid UTF-8"));
    return text;
}

ReadTranslateFileResult TranslatorService::parseTranslate(const QString &text)
{
    static const QString kHeaderStart = QStringLiteral("Ключ");
    ReadTranslateFileResult result;
    QStringList codes;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(kHeaderStart)) {
            codes = readHeader(line);
            continue;
        }
        try {
            if (std::optional<TranslateRow> row = readDataLine(line, codes))
                result.rows.push_back(std::move(*row));
        } catch (const std::exception &) {
            // Whatever a line holds, the rest of the file is still read.
            if (!line.isEmpty())
                result.error += QStringLiteral("Неверный формат [") + line + QStringLiteral("]\n");
        }
    }
    return result;
}

} // namespace gs
