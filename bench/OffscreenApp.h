#pragma once
// The application object of the benchmarks of windows and controls.

#include <QApplication>

namespace wyx::bench {

// Made at the first call; offscreen unless the environment names a platform.
inline void EnsureApp()
{
    static int argc = 1;
    static char name[] = "wyx_bench";
    static char* argv[] = {name, nullptr};
    if (qApp)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

}  // namespace wyx::bench
