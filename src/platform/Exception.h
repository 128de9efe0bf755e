#pragma once
// The platform's base exception class: every error that carries a message for a person derives
// from it, so callers can catch the base and show the message.

#include <stdexcept>
#include <string>

namespace wyx {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    const char* Message() const noexcept { return what(); }
};

// The message of the exception being handled, for a log line: what() of a standard exception
// (this class included), "unknown exception" for anything else. Only inside a catch block.
inline std::string CurrentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace wyx
