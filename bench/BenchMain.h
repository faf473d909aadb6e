#pragma once
// The main every benchmark program shares: the Qt application object its code needs (a GUI one
// where fonts are read), then Google Benchmark with its arguments checked.
#include <benchmark/benchmark.h>

template<typename Application>
int runBenchmarks(int argc, char **argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#define QUIVO_BENCHMARK_MAIN(Application)                                                             \
    int main(int argc, char **argv) { return runBenchmarks<Application>(argc, argv); }
