#pragma once

#include "rest/request_exception.h"

namespace gs {

class RequestExceptionMapper : public RequestExceptionMapperBase {
public:
    // Throws ResponseShapeError when "error_code" is neither text nor null.
    RequestException instanceException(const HttpResponse &response) const override;
};

class ResponseShapeError : public AppError {
public:
    using AppError::AppError;
};

} // namespace gs
