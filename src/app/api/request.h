#pragma once

#include "api/auth_session.h"
#include "api/failed_request_interceptor.h"
#include "api/request_exception_mapper.h"
#include "api/request_texts.h"
#include "error_reporting/error_reporter.h"

#include <exception>
#include <functional>
#include <optional>
#include "rest/request_base.h"
#include "tools/navigator.h"

namespace gs {

struct RequestOptions {
    bool isAutoCatchTokenError = true;
    bool isShowDefaultErrors = true;
    // What the default alert says for an answer that arrived but cannot be
    // read, where the caller can name it better than the connection text
    // (the pipeline treats such an answer like none).
    std::optional<QString> unreadableAnswerText{};
};

// A 2xx answer that arrived but could not be read as the expected type.
inline bool isUnreadableAnswer(const ErrorObject &error)
{
    if (!error.error)
        return false;
    try {
        std::rethrow_exception(error.error);
    } catch (const ResponseDecodeError &) {
        return true;
    } catch (...) {
    }
    return false;
}

// What a request reaches beyond its own call: the screen it shows progress
// and errors on, the navigator for alerts, the session a refused token ends,
// and the error reporter. Each may be absent where a set-up has none.
struct RequestOutlets {
    RequestScreen screen{};
    std::function<Navigator *()> navigator{};
    std::function<AuthSession *()> session{};
    // The error reporter: a refused call's report and the failures of the
    // request itself go to it.
    FailedRequestInterceptor::ReporterLink reporter{};
};

// The application's request: failure reports, the default error alerts and
// the rule that a 401 on a request made with a token ends the pairing.
template<class T>
class Request : public RequestBase<T> {
public:
    using Base = RequestBase<T>;
    using Details = typename Base::Details;

    static std::shared_ptr<Request> create(typename Base::Operation operation, RequestOutlets outlets, RequestOptions options = {})
    {
        return std::shared_ptr<Request>(new Request(std::move(operation), std::move(outlets), options));
    }

    bool isAutoCatchTokenError() const { return m_options.isAutoCatchTokenError; }
    bool isShowDefaultErrors() const { return m_options.isShowDefaultErrors; }
    QString debugText() const { return m_debugText; }

protected:
    Request(typename Base::Operation operation, RequestOutlets outlets, RequestOptions options)
        : Base(std::move(operation), std::make_shared<RequestExceptionMapper>(), outlets.screen), m_options(options),
          m_reporter(outlets.reporter, MaxBodySize::Small, MaxBodySize::Small), m_outlets(std::move(outlets))
    {
        if (!m_options.isShowDefaultErrors)
            return;
        this->onErrorNetworkDefault([this](const ErrorObject &e) {
            m_debugText = e.toString();
            const bool unreadable = m_options.unreadableAnswerText && isUnreadableAnswer(e);
            this->displayError(unreadable ? *m_options.unreadableAnswerText : m_errorConnection);
        });
        this->onErrorApiDefault([this](const RequestException &e) {
            m_debugText = e.toString();
            this->displayError(e.displayText());
        });
        this->onErrorUnhandledDefault([this](const ErrorObject &e) {
            m_debugText = e.toString();
            this->displayError(m_errorUnknown);
        });
        this->m_displayErrorCallback = [this](const std::optional<QString> &text) {
            if (!text)
                return;
            logI(QStringLiteral("displayError ") + *text);
            Navigator *shown = m_outlets.navigator ? m_outlets.navigator() : nullptr;
            if (!shown || !shown->hasMountedView())
                return;
            Navigator &navigator = *shown;
            AlertRequest alert;
            alert.title = *text;
            alert.isError = true;
            alert.debugMessage = m_debugText;
            alert.isCancelable = true;
            detach(showIgnoringFailure(navigator, alert));
        };
    }

    Details onApiError(const HttpFailure &failure) override
    {
        m_reporter.report(failure);
        AuthSession *session = m_outlets.session ? m_outlets.session() : nullptr;
        if (m_options.isAutoCatchTokenError && failure.response() && failure.response()->statusCode == 401 && session
            && session->isContainsToken()) {
            this->hideProgress();
            this->displayError(RequestTexts::authErrorTitle());
            session->clearApp();
        }
        return Base::onApiError(failure);
    }

    Details onNetworkError(std::exception_ptr failure) override
    {
        reportToErrorReporter(failure);
        return Base::onNetworkError(failure);
    }

    Details onInternalError(std::exception_ptr thrown) override
    {
        reportToErrorReporter(thrown);
        return Base::onInternalError(thrown);
    }

private:
    void reportToErrorReporter(std::exception_ptr error) const
    {
        try {
            ErrorReporter *reporter = m_outlets.reporter ? m_outlets.reporter() : nullptr;
            if (!reporter)
                return;
            // Our own error objects carry the trace of where they were raised.
            reporter->captureException(error, ErrorObject::of(error).isErrorObject() ? errorStackTrace(error) : currentStackTrace());
        } catch (...) {
        }
    }

    static QCoro::Task<void> showIgnoringFailure(Navigator &navigator, AlertRequest alert)
    {
        try {
            co_await navigator.showAlert(std::move(alert));
        } catch (...) {
        }
    }

    RequestOptions m_options;
    FailedRequestInterceptor m_reporter;
    RequestOutlets m_outlets;
    QString m_errorConnection = RequestTexts::errorConnection();
    QString m_errorUnknown = RequestTexts::errorUnknown();
    QString m_debugText;
};

} // namespace gs
