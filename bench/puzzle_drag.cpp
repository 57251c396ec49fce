// One frame of a finger dragging a piece across a pairing board of N pieces and N slots, in a
// scene with the HUD and the game controller: the pointer's move event, the piece following it
// and every per-frame step. Also the frame in which the finger goes down (the element under it
// is looked up) and the one in which it drops the piece (the slots are searched). The time is
// per iteration: one frame for the drag, three for the pick-up and drop; allocations are per frame.

#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "activities/PuzzleScene.h"

namespace rada {

namespace {

using puzzletest::PuzzleScene;

struct Board {
  explicit Board(PuzzleScene& s, int pieces) {
    root = s.scene.CreateObject("Paarid");
    board = root->AddComponent<ConnectPairsGameManager>();
    for (int i = 0; i < pieces; ++i) {
      const float y = 100.0f + 20.0f * static_cast<float>(i);
      GameObject* slot = s.Element("Pesa", root, Vec2(800, y), Vec2(10, 10));
      slot->AddComponent<Outline>();
      board->_slots.push_back({slot, "Tükk " + std::to_string(i), nullptr});
      s.Piece(board, root, "Tükk " + std::to_string(i), Vec2(200, y));
    }
  }
  GameObject* root;
  ConnectPairsGameManager* board;
};

void Report(benchmark::State& state, long allocations, int frames) {
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() * frames);
}

void BM_DragFrame(benchmark::State& state) {
  PuzzleScene s;
  Board b(s, static_cast<int>(state.range(0)));
  s.scene.FinishLoading();
  s.Tick();
  s.pointer.Down(s.scene, 0, Vec2(200, 100));
  s.Tick();
  float x = 200;
  const long before = bench::AllocationCount();
  for (auto _ : state) {
    x = x > 700 ? 200 : x + 3;
    s.pointer.Move(s.scene, 0, Vec2(x, 400));
    s.Tick();
  }
  Report(state, bench::AllocationCount() - before, 1);
}

// Down on the last piece, one move, and the drop far from every slot: three frames.
void BM_PickUpAndDrop(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  PuzzleScene s;
  Board b(s, pieces);
  s.scene.FinishLoading();
  s.Tick();
  const Vec2 last(200, 100.0f + 20.0f * static_cast<float>(pieces - 1));
  const long before = bench::AllocationCount();
  for (auto _ : state) {
    s.pointer.Down(s.scene, 0, last);
    s.Tick();
    s.pointer.Move(s.scene, 0, Vec2(500, 50));
    s.Tick();
    s.pointer.Up(s.scene, 0, Vec2(500, 50));
    s.Tick();
    s.scene.trace().Clear();
  }
  Report(state, bench::AllocationCount() - before, 3);
}

}  // namespace

BENCHMARK(BM_DragFrame)->Arg(10)->Arg(100);
BENCHMARK(BM_PickUpAndDrop)->Arg(10)->Arg(100);

}  // namespace rada

BENCHMARK_MAIN();
