/*
 * Holds no open file and no remembered name: both writes ask for the name afresh, and the main
 * log's line is appended by the entry itself.
 */
#include "monitoring/MLogWriter.h"

#include "foundation/Files.h"
#include "model/MLogEntry.h"
#include "model/MMonitoringSettings.h"
#include "monitoring/MClock.h"

namespace wyx {

std::string TMLogWriter::FileName(int kind)
{
    return settings_.GetLogFileName(kind, clock_.Now());
}

std::string TMLogWriter::WriteResult(const TMMLogEntry& entry)
{
    return entry.AppendToLogFile(FileName(lkMain));
}

void TMLogWriter::WriteLine(int kind, std::string_view line)
{
    AppendLineToFile(FileName(kind), line);
}

}  // namespace wyx
