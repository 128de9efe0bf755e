#pragma once
// The running program's folder and command line, and file-name pieces. Folders end with "/".

#include <string>
#include <string_view>
#include <vector>

namespace wyx {

// The folder of the running program's file (/proc/self/exe), ending with "/"; the empty text
// when it cannot be read.
std::string GetProgramDirectory();
// The same folder: the program folder beside which the suite's programs and data files lie.
std::string GetExeDirectory();
// The path up to and including its last "/"; the empty text when it has none.
std::string ExtractDirectory(std::string_view path);
// The text after the last "."; the whole name when it has no ".".
std::string GetExtensionWithoutDot(std::string_view fileName);
// The command-line arguments of this process, the program's own name first.
std::vector<std::string> GetCommandLineArguments();
// Arguments 1 to the last joined with ","; empty when there are none.
std::string GetCommandLineText();
// folder + "temp_filter_file" + a random number from 1 to 99999999 + ".tmp", for a name that
// no file has yet (the name can be taken by the time it is used: create it exclusively).
std::string MakeTempFilterFileName(std::string_view folder);

}  // namespace wyx
