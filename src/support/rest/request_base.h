/*
 * Runs one asynchronous call and turns whatever comes of it into a single result, which is passed
 * to the registered callbacks and returned to the awaiting caller. Callers register callbacks
 * first and then await send(), which shows the overlay, awaits the operation, has classify() sort
 * a thrown exception, hides the overlay and lets dispatch() run the handlers. Sorting goes through
 * virtual hooks, so a subclass can change how a failure is mapped. Cancelling sets a flag that
 * run() reads once the operation has ended.
 */
#pragma once

#include "async.h"
#include "logger/logger.h"
#include "request_exception.h"
#include "tools/tools_flushbar.h"
#include "tools/tools_progress_indicator.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gs {

// The result of one request. A success holds `data` with `isErrorResponse` false; a failure sets
// the flag. dispatch() looks at the flag first, then at `networkError`, `requestException` and
// `error` in that order, and the first one set picks the handlers.
template<class T>
struct ResponseDetails {
    std::optional<T> data;
    std::optional<ErrorObject> networkError;
    std::optional<ErrorObject> error;
    std::optional<RequestException> requestException;
    bool isErrorResponse = false;
};

// Thrown by an operation that already knows its outcome.
template<class T>
struct ResponseDetailsError : std::exception {
    // classify() returns these as they are, so details with `data` and no error flag count as a
    // success and reach the onResponse callbacks.
    ResponseDetails<T> details;
};

// A handler with the conditions for running it. runExecutors() tries those without `isDefault`
// first; one without `forCode` matches any status.
template<class E>
struct ErrorExecutor {
    std::optional<int> forCode;
    std::optional<QString> forKey;
    std::optional<QString> forKeyPart;
    std::optional<QString> forApiData;
    std::optional<QString> forApiDataPart;
    std::optional<QString> displayText;
    std::function<std::optional<QString>(const E &)> displayTextProvider = [](const E &) { return std::optional<QString>(); };
    bool isDefault = false;
    std::function<void(const E &)> handler;

    QString toString(const QString &typeArgument) const
    {
        auto opt = [](const std::optional<QString> &v) { return v.value_or(QStringLiteral("null")); };
        return QStringLiteral("ErrorExecutor<%1> forCode[%2] forKey[%3] forKeyPart[%4] forApiData[%5] forApiDataPart[%6] "
                              "displayText[%7]displayTextProvider[Closure] isDefault[%8] handler[Closure] ")
            .arg(typeArgument, forCode ? QString::number(*forCode) : QStringLiteral("null"), opt(forKey), opt(forKeyPart),
                 opt(forApiData), opt(forApiDataPart), opt(displayText), isDefault ? QStringLiteral("true") : QStringLiteral("false"));
    }
};

// Where a request shows itself: the progress overlay while it runs and the
// error bar for a failure it names. Either may be absent (set-ups without a
// screen): then nothing is shown.
struct RequestScreen {
    std::function<ToolsProgressIndicator *()> progress{};
    std::function<ToolsFlushbar *()> flushbar{};
};

// One back-end call: runs the operation, sorts the outcome into data, API
// error, network error or unhandled error, and dispatches to the registered
// callbacks and error handlers in a fixed order. Serves one send().
template<class T>
class RequestBase : public std::enable_shared_from_this<RequestBase<T>> {
public:
    using Operation = std::function<QCoro::Task<T>()>;
    using Details = ResponseDetails<T>;

    RequestBase(Operation operation, std::shared_ptr<const RequestExceptionMapperBase> mapper, RequestScreen screen)
        : m_mapper(std::move(mapper)), m_screen(std::move(screen)), m_operation(std::move(operation))
    {
        m_displayErrorCallback = [flushbar = m_screen.flushbar](const std::optional<QString> &text) {
            if (ToolsFlushbar *bar = text && flushbar ? flushbar() : nullptr)
                bar->showError(*text);
        };
    }
    virtual ~RequestBase() = default;

    // Callbacks add up and run in the order they were registered. The chain returns a plain
    // reference, so the caller must hold the request in a shared_ptr for send().
    RequestBase &onResponse(std::function<void(const T &)> cb) { m_onResponse.push_back(std::move(cb)); return *this; }
    RequestBase &onFinish(std::function<void(const Details &)> cb) { m_onFinish.push_back(std::move(cb)); return *this; }
    RequestBase &onFinishWithError(std::function<void(const Details &)> cb) { m_onFinishWithError.push_back(std::move(cb)); return *this; }
    // Runs when the user cancels the request through the overlay (no other callback runs then).
    RequestBase &onCancelled(std::function<void()> cb) { m_onCancelled.push_back(std::move(cb)); return *this; }

    // Executors are built in place: moving a fresh one in makes GCC 12 warn
    // about its empty optionals (-Wmaybe-uninitialized, a false alarm).
    RequestBase &onErrorApi(std::function<void(const RequestException &)> handler)
    {
        auto &e = m_apiExecutors.emplace_back();
        e.forCode = 404;
        e.handler = std::move(handler);
        return *this;
    }
    RequestBase &onErrorApiDefault(std::function<void(const RequestException &)> handler)
    {
        addDefault(m_apiExecutors, std::move(handler));
        return *this;
    }
    RequestBase &onErrorNetworkDefault(std::function<void(const ErrorObject &)> handler)
    {
        addDefault(m_networkExecutors, std::move(handler));
        return *this;
    }
    RequestBase &onErrorUnhandledDefault(std::function<void(const ErrorObject &)> handler)
    {
        addDefault(m_unhandledExecutors, std::move(handler));
        return *this;
    }
    RequestBase &withProgressDialog()
    {
        m_withProgress = true;
        m_isCancelable = true;
        return *this;
    }
    void addAfterShowHook(std::function<void()> hook) { m_afterShow.push_back(std::move(hook)); }
    void addAfterHideHook(std::function<void()> hook) { m_afterHide.push_back(std::move(hook)); }

    // The request stays alive until send() completes, whoever holds it.
    QCoro::Task<Details> send()
    {
        // Kept in the coroutine frame until run() ends. A shared_ptr to the request must exist
        // already; otherwise shared_from_this() throws.
        auto self = this->shared_from_this();
        co_return co_await self->run();
    }

    // Takes the overlay down and runs the cancel callbacks at once, but does not stop the
    // operation. When that ends, run() sees the flag and returns the "Was Skip" error without
    // dispatching.
    void cancel()
    {
        hideProgress();
        m_skip = true;
        // Iterates over a copy, so a hook that registers another cancel callback cannot invalidate
        // the loop.
        const auto hooks = m_onCancelled;
        for (const auto &h : hooks)
            h();
    }

    bool isSkipped() const { return m_skip; }
    bool isErrorDisplayed() const { return m_isErrorDisplayed; }
    bool withProgress() const { return m_withProgress; }
    const std::vector<ErrorExecutor<RequestException>> &apiExecutors() const { return m_apiExecutors; }

protected:
    void displayError(const std::optional<QString> &text)
    {
        m_isErrorDisplayed = true;
        if (m_displayErrorCallback)
            m_displayErrorCallback(text);
    }

    // Hooks for the application's request.
    virtual Details onApiError(const HttpFailure &failure)
    {
        if (!failure.response()) {
            Details d;
            d.error = ErrorObject::ofText(QStringLiteral("HTTP error without a response [%1]").arg(failure.toString()));
            d.isErrorResponse = true;
            return d;
        }
        Details d;
        // The mapper may throw on an odd body; classify() then catches that and hands it to
        // onInternalError().
        d.requestException = m_mapper->instanceException(*failure.response());
        d.isErrorResponse = true;
        return d;
    }
    virtual Details onNetworkError(std::exception_ptr failure)
    {
        Details d;
        d.networkError = ErrorObject::of(failure);
        d.isErrorResponse = true;
        return d;
    }
    // Receives what was thrown while a failure was being sorted, not the failure itself, then logs
    // it and reports it as `error`. Only an AppError gets its stack trace into the log.
    virtual Details onInternalError(std::exception_ptr thrown)
    {
        const ErrorObject object = ErrorObject::of(thrown);
        QString message;
        if (object.isErrorObject())
            message = QStringLiteral("\n\nException[\n%1\n]\n%2\n\n").arg(object.text, errorStackTrace(thrown));
        else
            message = QStringLiteral("\n\nException[%1][\n%2\n]").arg(object.typeName, object.text);
        TaggedLogger::error(QStringLiteral("RequestBase catchInternalError"), message);
        Details d;
        d.error = object;
        d.isErrorResponse = true;
        return d;
    }

    void hideProgress()
    {
        // The key is dropped after the first hide, so a second call does not hide again, but the
        // hooks below run on every call, even when no overlay was shown.
        if (m_progressKey) {
            if (ToolsProgressIndicator *progress = progressIndicator())
                detach(progress->hide(*m_progressKey));
            m_progressKey.reset();
        }
        for (const auto &h : m_afterHide)
            h();
    }

    std::function<void(const std::optional<QString> &)> m_displayErrorCallback;
    std::shared_ptr<const RequestExceptionMapperBase> m_mapper;
    RequestScreen m_screen;

private:
    template<class E>
    static void addDefault(std::vector<ErrorExecutor<E>> &list, std::function<void(const E &)> handler)
    {
        auto &e = list.emplace_back();
        e.isDefault = true;
        e.handler = std::move(handler);
    }

    ToolsProgressIndicator *progressIndicator() const { return m_screen.progress ? m_screen.progress() : nullptr; }

    void showProgress()
    {
        // Clears an overlay left from before. The after-hide hooks therefore also run once before
        // the first show and must tolerate that.
        hideProgress();
        ToolsProgressIndicator *progress = m_withProgress ? progressIndicator() : nullptr;
        if (progress) {
            // A weak pointer, so that the overlay's callback does not keep the request alive; a
            // cancel after it is gone does nothing.
            std::weak_ptr<RequestBase> weak = this->weak_from_this();
            m_progressKey = progress->show(m_isCancelable, [weak]() {
                if (auto self = weak.lock())
                    self->cancel();
            });
        }
        for (const auto &h : m_afterShow)
            h();
    }

    Details classify(std::exception_ptr failure)
    {
        // Two levels are needed because a catch clause does not cover what its sibling clauses
        // throw: the outer one catches errors from the hooks, such as the mapper's, and makes them
        // internal errors.
        try {
            try {
                std::rethrow_exception(failure);
            } catch (const ResponseDetailsError<T> &given) {
                return given.details;
            } catch (const RequestException &e) {
                Details d;
                d.requestException = e;
                d.isErrorResponse = true;
                return d;
            } catch (const HttpFailure &f) {
                if (f.response())
                    return onApiError(f);
                // Without a response there is nothing to map, so this counts as a network error.
                // The original pointer is passed on and keeps the exact type.
                return onNetworkError(failure);
            } catch (...) {
                return onNetworkError(failure);
            }
        } catch (...) {
            return onInternalError(std::current_exception());
        }
    }

    QCoro::Task<Details> run()
    {
        // Reset before the overlay appears, since a cancel can come from then on. A cancel() made
        // before send() has no effect on the result.
        m_skip = false;
        m_isErrorDisplayed = false;
        showProgress();
        Details details;
        std::exception_ptr failure;
        try {
            details.data = co_await m_operation();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            details = classify(failure);
        // Checked after sorting, so a failure of a cancelled request is still classified, and an
        // internal error still logged, but no handler hears of it. cancel() has already hidden the
        // overlay.
        if (m_skip) {
            Details skipped;
            skipped.error = ErrorObject::ofText(QStringLiteral("Was Skip"));
            skipped.isErrorResponse = true;
            co_return skipped;
        }
        hideProgress();
        // Outside the try block above: what a handler or callback throws is not sorted as a
        // request failure but leaves through the task of send().
        dispatch(details);
        co_return details;
    }

    // Runs every matching specific handler, and the defaults only if none matched. With a handler
    // for 404 and a default, status 404 runs the first alone and 500 the default alone. False
    // means that nothing ran, so the caller can fall back.
    template<class E>
    static bool runExecutors(std::vector<ErrorExecutor<E>> &list, const E &error, std::optional<int> status)
    {
        for (bool defaults : {false, true}) {
            bool handled = false;
            for (auto &e : list) {
                if (e.isDefault != defaults)
                    continue;
                if (status && e.forCode && *e.forCode != *status)
                    continue;
                e.handler(error);
                e.displayTextProvider(error);
                handled = true;
            }
            if (handled)
                return true;
        }
        return false;
    }

    void dispatch(const Details &d)
    {
        if (d.isErrorResponse) {
            if (d.networkError) {
                if (!runExecutors(m_networkExecutors, *d.networkError, std::nullopt))
                    runExecutors(m_unhandledExecutors, *d.networkError, std::nullopt);
            } else if (d.requestException) {
                if (!runExecutors(m_apiExecutors, *d.requestException, d.requestException->response().statusCode))
                    runExecutors(m_unhandledExecutors, ErrorObject::of(std::make_exception_ptr(*d.requestException)), std::nullopt);
            } else if (d.error) {
                runExecutors(m_unhandledExecutors, *d.error, std::nullopt);
            }
        } else if (d.data) {
            for (const auto &cb : m_onResponse)
                cb(*d.data);
        }
        // Also reached after a success. The null text makes the default callback show nothing; a
        // subclass that replaces the callback must accept it.
        if (!m_isErrorDisplayed)
            displayError(std::nullopt);
        if (d.isErrorResponse) {
            for (const auto &cb : m_onFinishWithError)
                cb(d);
        }
        for (const auto &cb : m_onFinish)
            cb(d);
    }

    Operation m_operation;
    bool m_skip = false;
    bool m_withProgress = false;
    bool m_isCancelable = false;
    bool m_isErrorDisplayed = false;
    std::optional<QString> m_progressKey;
    std::vector<std::function<void()>> m_afterShow;
    std::vector<std::function<void()>> m_afterHide;
    std::vector<std::function<void(const T &)>> m_onResponse;
    std::vector<std::function<void(const Details &)>> m_onFinish;
    std::vector<std::function<void(const Details &)>> m_onFinishWithError;
    std::vector<std::function<void()>> m_onCancelled;
    std::vector<ErrorExecutor<RequestException>> m_apiExecutors;
    std::vector<ErrorExecutor<ErrorObject>> m_networkExecutors;
    std::vector<ErrorExecutor<ErrorObject>> m_unhandledExecutors;
};

} // namespace gs
