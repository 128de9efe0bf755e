#pragma once
// The error of reading a number from a value text that holds none.

#include "platform/Exception.h"

namespace wyx {

class NotANumberException : public Exception {
public:
    NotANumberException() : Exception("Not a numeric value") {}
};

}  // namespace wyx
