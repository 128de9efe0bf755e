#pragma once
// Exceptions of the comm module for answers that do not answer the request.

#include <string>

#include "platform/Exception.h"

namespace wyx {

class NoSerialServerException : public Exception {
public:
    using Exception::Exception;
};
class NoResponseException : public Exception {
public:
    using Exception::Exception;
};
class ErrorResponseException : public Exception {
public:
    using Exception::Exception;
};
class UnexpectedResponseException : public Exception {
public:
    using Exception::Exception;
};

// Message texts.
extern const char* const kNoSerialServerText;
extern const char* const kNoResponseText;          // "No Response Received "
extern const char* const kErrorResponseText;       // followed by the answer line
extern const char* const kUnexpectedResponseText;  // followed by the answer line
extern const char* const kNotExpectedPacketText;   // followed by the packet's text form

}  // namespace wyx
