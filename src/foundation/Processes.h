#pragma once
// Testing whether a program runs and starting programs and documents, never through a shell
// string.

#include <string>
#include <string_view>
#include <vector>

namespace wyx {

enum class TShowMode { smNormal, smMinimized };

// True when the upper-cased executable file name of some running process (not a zombie)
// contains the upper-cased name; false when none does or the process list cannot be read.
bool IsProcessRunning(std::string_view exeName);

// Starts path with the arguments (argv[1...]) in workDir (the current folder when empty), its
// output and input inherited. True when the program was started; its pid goes to *pid. The
// child is reaped by later calls (or by the caller when it waits for *pid itself).
bool StartProgram(const std::string& path, const std::vector<std::string>& args,
                  const std::string& workDir, int* pid = nullptr);

// Starts the program file of the program folder (GetExeDirectory + fileName) with the
// arguments, the program folder as working folder; smMinimized adds the argument
// "--minimized" in front of the others. True when it started.
bool StartProgramFile(const std::string& fileName, const std::vector<std::string>& args,
                      TShowMode show = TShowMode::smNormal, int* pid = nullptr);
// StartProgramFile with a parameter text, split as a command line is: blanks separate arguments,
// double quotes group (and are removed), two quotes inside quotes give one quote.
bool ShellOpenProgramFile(const std::string& fileName, std::string_view parameters,
                          TShowMode show = TShowMode::smNormal, int* pid = nullptr);

// Opens a file: an executable file (a path, or a bare name found in PATH) is started with the
// arguments, each passed as it stands; anything else (a document, a web address) is handed to
// the desktop's opener ("xdg-open") without them. True when the program or opener started.
bool OpenWithArguments(const std::string& file, const std::vector<std::string>& args);
// OpenWithArguments with the parameters split as above.
bool ShellOpen(const std::string& file, std::string_view parameters);

// The splitting rule of the parameter texts above.
std::vector<std::string> SplitCommandLine(std::string_view parameters);
// The arguments as a parameter text that SplitCommandLine splits into them again: an argument
// that is empty or holds a blank, a tab, a line break or a double quote is put in double quotes,
// with each of its quotes doubled.
std::string QuoteArguments(const std::vector<std::string>& args);

}  // namespace wyx
