#pragma once

#include "api/auth_session.h"
#include "api/failed_request_interceptor.h"
#include "api/request_exception_mapper.h"
#include "api/request_texts.h"
#include "error_reporting/error_reporter.h"
#include "rest/request_base.h"
#include "tools/navigator.h"

namespace gs {

struct RequestOptions {
    bool isAutoCatchTokenError = true;
    bool isShowDefaultErrors = true;
};

// The application's request: failure reports, the default error alerts and
// the rule that a 401 on a request made with a token ends the pairing.
template<class T>
class Request : public RequestBase<T> {
public:
    using Base = RequestBase<T>;
    using Details = typename Base::Details;

    static std::shared_ptr<Request> create(typename Base::Operation operation, RequestOptions options = {})
    {
        return std::shared_ptr<Request>(new Request(std::move(operation), options));
    }

    bool isAutoCatchTokenError() const { return m_options.isAutoCatchTokenError; }
    bool isShowDefaultErrors() const { return m_options.isShowDefaultErrors; }
    QString debugText() const { return m_debugText; }

protected:
    Request(typename Base::Operation operation, RequestOptions options)
        : Base(std::move(operation), std::make_shared<RequestExceptionMapper>()), m_options(options)
    {
        if (!m_options.isShowDefaultErrors)
            return;
        this->onErrorNetworkDefault([this](const ErrorObject &e) {
            m_debugText = e.toString();
            this->displayError(m_errorConnection);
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
            auto &navigator = registry().get<Navigator>();
            if (!navigator.hasMountedView())
                return;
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
        if (m_options.isAutoCatchTokenError && failure.response() && failure.response()->statusCode == 401
            && registry().isRegistered<AuthSession>() && registry().get<AuthSession>().isContainsToken()) {
            this->hideProgress();
            this->displayError(RequestTexts::authErrorTitle());
            registry().get<AuthSession>().clearApp();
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
    static void reportToErrorReporter(std::exception_ptr error)
    {
        try {
            auto &reporter = registry().get<ErrorReporter>();
            // Our own error objects carry the trace of where they were raised.
            reporter.captureException(error, ErrorObject::of(error).isErrorObject() ? errorStackTrace(error) : currentStackTrace());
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
    QString m_errorConnection = RequestTexts::errorConnection();
    QString m_errorUnknown = RequestTexts::errorUnknown();
    FailedRequestInterceptor m_reporter{MaxBodySize::Small, MaxBodySize::Small};
    QString m_debugText;
};

} // namespace gs
