#include "app.h"

#include "support/app/support_di.h"

namespace gs {

QCoro::Task<void> setupDI()
{
    co_await setupSupportDI({});
}

} // namespace gs
