/*
 * Turns a caught exception or a plain text into an ErrorObject, whose text and type name can be
 * shown without rethrowing the exception.
 */
#include "request_exception.h"

#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace gs {

ErrorObject ErrorObject::of(std::exception_ptr e)
{
    ErrorObject out{e, errorText(e), QStringLiteral("Object")};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        const char *raw = typeid(ex).name();
#if defined(__GNUG__)
        int status = 0;
        // The demangled name is malloc'ed, and null on failure, hence the fallback to the raw name
        // and the free().
        char *d = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
        out.typeName = QString::fromLatin1(d ? d : raw);
        std::free(d);
#else
        out.typeName = QString::fromLatin1(raw);
#endif
        // `gs::RequestException` becomes `RequestException`.
        if (out.typeName.startsWith(QStringLiteral("gs::")))
            out.typeName = out.typeName.mid(4);
    } catch (...) {
    }
    return out;
}

ErrorObject ErrorObject::ofText(const QString &text)
{
    return ErrorObject{nullptr, text, QStringLiteral("String")};
}

bool ErrorObject::isErrorObject() const
{
    if (!error)
        return false;
    // An exception_ptr shows its type only by being rethrown.
    try {
        std::rethrow_exception(error);
    } catch (const AppError &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace gs
