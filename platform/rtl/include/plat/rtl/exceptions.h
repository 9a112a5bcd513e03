// The class library's exception classes.
#pragma once
#include <cstdint>
#include <exception>
#include <string>

namespace plat::rtl {

using UString = std::u16string;

class Exception : public std::exception {
public:
    explicit Exception(UString message);
    const UString& Message() const { return message_; }
    void SetMessage(UString message);
    // UTF-8 form of the message.
    const char* what() const noexcept override { return utf8_.c_str(); }
    int HelpContext() const { return helpContext_; }

private:
    UString message_;
    std::string utf8_;
    int helpContext_ = 0;
};

#define PLAT_EXCEPTION(Name, Base) \
    class Name : public Base {     \
    public:                        \
        using Base::Base;          \
    };

PLAT_EXCEPTION(EConvertError, Exception)
PLAT_EXCEPTION(EStringListError, Exception)
PLAT_EXCEPTION(EListError, Exception)
PLAT_EXCEPTION(EInvalidOperation, Exception)
PLAT_EXCEPTION(EComponentError, Exception)
// Silent: the application's handler shows nothing for it.
PLAT_EXCEPTION(EAbort, Exception)

class EStreamError : public Exception {
public:
    explicit EStreamError(UString message, uint32_t errorCode = 0)
        : Exception(std::move(message)), errorCode_(errorCode) {}
    // The system error code; 32 when another opener holds the file.
    uint32_t ErrorCode() const { return errorCode_; }

private:
    uint32_t errorCode_;
};
PLAT_EXCEPTION(EFileStreamError, EStreamError)
PLAT_EXCEPTION(EFOpenError, EFileStreamError)
PLAT_EXCEPTION(EFCreateError, EFileStreamError)
PLAT_EXCEPTION(EReadError, EStreamError)
PLAT_EXCEPTION(EWriteError, EStreamError)

#undef PLAT_EXCEPTION

// Throws EAbort.
[[noreturn]] void Abort();

}  // namespace plat::rtl
