// Reading a GPX recording: an 8-hour walk has about 29,000 track points, one a second; reading
// must take time in proportion to the points.

#include "host/device/Gpx.h"

#include <benchmark/benchmark.h>

#include <string>

namespace rada {
namespace {

// A track of `points` points a second apart, laid out as recorders write them: one element
// per point over a few lines.
std::string Recording(int points) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\">\n<trk><trkseg>\n";
  for (int i = 0; i < points; ++i) {
    const int s = i % 60, m = (i / 60) % 60, h = 6 + i / 3600;
    char line[200];
    std::snprintf(
        line, sizeof line,
        "  <trkpt lat=\"%.6f\" lon=\"%.6f\">\n    <ele>91.0</ele>\n    <time>2026-06-01T%02d:%02d:%02dZ</time>\n"
        "  </trkpt>\n",
        58.68 + i * 1e-5, 26.58 + i * 1e-5, h, m, s);
    text += line;
  }
  text += "</trkseg></trk>\n</gpx>\n";
  return text;
}

void BM_ReadGpx(benchmark::State& state) {
  const std::string text = Recording(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    GpxTrack track = ParseGpx(text, "walk.gpx");
    benchmark::DoNotOptimize(track.points.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadGpx)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace rada

BENCHMARK_MAIN();
