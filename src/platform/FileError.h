#pragma once
// The platform's file errors: a file that cannot be opened or created, or written.

#include <string>

#include "platform/Exception.h"

namespace wyx {

class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// "Cannot open file "<path>". <reason>"
class EFOpenError : public EInOutError {
public:
    EFOpenError(const std::string& path, const std::string& reason)
        : EInOutError("Cannot open file \"" + path + "\". " + reason)
    {
    }
};

class EWriteError : public EInOutError {
public:
    using EInOutError::EInOutError;
};

// "Cannot write file "<path>". <the system's reason for the error number>", e.g. "No space left
// on device" for a full disk.
std::string FileNotWrittenText(const std::string& path, int error);

}  // namespace wyx
