// The benchmark program's main; the harness the scenarios share is in bench_support.cpp.
#include <benchmark/benchmark.h>

#include "volley_scene.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    bench::VolleyScene::Stop();
    benchmark::Shutdown();
    return 0;
}
