#pragma once
// The platform's base exception class: every error that carries a message for a person derives
// from it, so callers can catch the base and show the message.

#include <stdexcept>

namespace wyx {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    const char* Message() const noexcept { return what(); }
};

}  // namespace wyx
