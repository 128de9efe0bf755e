// wyxmon: the monitoring program. "wyxmon FILE" loads the system file FILE and starts monitoring.

#include "monitor/MonitorProgram.h"

int main(int argc, char** argv) { return wyx::RunMonitorProgram(argc, argv); }
