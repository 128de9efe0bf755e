// The texts of the platform's file errors.

#include "platform/FileError.h"

#include <system_error>

namespace wyx {

std::string FileNotWrittenText(const std::string& path, int error)
{
    std::string text = "Cannot write file \"" + path + "\".";
    if (error != 0)
        text += " " + std::generic_category().message(error);
    return text;
}

}  // namespace wyx
