#pragma once
// The main of a benchmark program that prints a summary of its own after the benchmarks.

#include <benchmark/benchmark.h>

namespace wyx::bench {

// Runs the benchmarks the command line selects, then the summary; main's status.
inline int RunWithSummary(int argc, char** argv, void (*summary)())
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    return 0;
}

}  // namespace wyx::bench
