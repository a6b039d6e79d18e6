#pragma once
#include <exception>
#include <string>

namespace zf {

// Every error of the system carries its message in Shift-JIS, composed exactly as shown to the
// user.
class Exception : public std::exception {
public:
    explicit Exception(std::string sjisMessage) : message_(std::move(sjisMessage)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

// A text that could not be turned into a number or date, or an impossible date.
class EConvertError : public Exception {
    using Exception::Exception;
};
// A value outside the range an operation accepts (index, table look-up).
class ERangeError : public Exception {
    using Exception::Exception;
};
// An arithmetic result that does not fit its type; never a wrap-around.
class EOverflow : public Exception {
    using Exception::Exception;
};
// Naming and ownership errors of components.
class EComponentError : public Exception {
    using Exception::Exception;
};
// A stream that cannot be read any further.
class EReadError : public Exception {
    using Exception::Exception;
};
// File layer errors (open, lock, write).
class EFileError : public Exception {
    using Exception::Exception;
};

} // namespace zf
