/*
 * Resolves links against a base, fetches a file into memory over HTTP and writes bytes to disk.
 * loadFile takes its URL from useGlobalLinkIfNeed, and both coroutines report a failure through
 * throwError, with a readable headline and the underlying cause. They take their arguments by
 * value, so the strings and bytes stay alive in the coroutine while it is suspended.
 */
#include "file_tools.h"

#include "app_builder_exception.h"
#include "vorlek_platform.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <cstdio>

namespace gs::vorlek {

QString useGlobalLinkIfNeed(const QString &link, const QString &base)
{
    // An empty link stays empty and gets no base, so it does not turn into a request for the base
    // itself.
    QString out = link;
    if (!out.isEmpty() && !out.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        out = base + out;
    return out.replace(QLatin1String("///"), QLatin1String("//"));
}

QCoro::Task<QByteArray> loadFile(QString base, QString path)
{
    const QString url = useGlobalLinkIfNeed(path, base);
    sdkPrint(QStringLiteral("loading file from url: [") + url + QLatin1Char(']'));
    const QString failure = QStringLiteral("CAN NOT LOAD FILE WITH URL[") + url + QStringLiteral("]. PLEASE CHECK URL GETTING");
    auto client = VorlekPlatform::current().plainHttpClient();
    HttpRequest request;
    request.url = QUrl(url);
    HttpResponse response;
    try {
        auto fetching = client->fetch(std::move(request));
        response = co_await std::move(fetching);
    } catch (const HttpFailure &f) {
        // An error status becomes a cause such as "<url> - 404 Not Found"; trimming drops the
        // blank left when there is no reason phrase.
        if (const auto &bad = f.response()) {
            const QString cause = url + QStringLiteral(" - ") + QString::number(bad->statusCode) + QLatin1Char(' ')
                + bad->reasonPhrase;
            throwError(failure, std::make_exception_ptr(AppError(cause.trimmed())));
        }
        throwError(failure, std::current_exception());
    } catch (...) {
        throwError(failure, std::current_exception());
    }
    const QByteArray &body = response.body;
    const QString prefix = QStringLiteral("loaded response[") + url + QLatin1Char(']');
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(body);
    // hasError() has a meaning only after decode() has run. Short or undecodable bodies are logged
    // by length, which keeps binary data out of the log.
    if (body.size() >= 100 && !utf8.hasError())
        sdkPrint(prefix + QStringLiteral(": ") + text.left(100));
    else
        sdkPrint(prefix + QStringLiteral(" length ") + QString::number(body.size()));
    co_return body;
}

QCoro::Task<QString> saveFile(QByteArray bytes, QString path)
{
    const QString line = QStringLiteral("saving file with path [") + path + QLatin1Char(']');
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    sdkPrint(line);
    // Written aside and renamed, so a failed write never leaves half a font.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throwError(QStringLiteral("Failed save file: [") + path + QLatin1Char(']'),
                   std::make_exception_ptr(AppError(file.errorString())));
    co_return path;
}

} // namespace gs::vorlek
