/*
 * Keeps an exception's UTF-16 message and its UTF-8 copy in step, and throws EAbort on request.
 */
#include "plat/rtl/exceptions.h"

#include "plat/rtl/sysutils.h"

namespace plat::rtl {

Exception::Exception(UString message) : message_(std::move(message)), utf8_(ToUtf8(message_)) {}

void Exception::SetMessage(UString message) {
    message_ = std::move(message);
    utf8_ = ToUtf8(message_);
}

void Abort() {
    throw EAbort(u"Operation aborted");
}

}  // namespace plat::rtl
