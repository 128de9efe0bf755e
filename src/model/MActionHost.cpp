// The actions' outside world through the foundation's process and file helpers.

#include "model/MActionHost.h"

#include "foundation/DebugLog.h"
#include "foundation/Files.h"
#include "foundation/Processes.h"

namespace wyx {

bool TActionHost::StartProgram(const std::string& command, const std::vector<std::string>& args)
{
    return OpenWithArguments(command, args);
}

void TActionHost::AppendLine(const std::string& path, const std::string& line)
{
    AppendLineToFile(path, line);
}

void TActionHost::Tell(const std::string& text)
{
    DebugLog(text);
}

}  // namespace wyx
