#pragma once
// Writes frames as PNG files on threads of its own, so the run goes on while a picture is
// encoded: the game's thread only copies the frame buffer's rows (about 10 MB for a full screen);
// encoding straight from those rows and the whole-file write (temporary file, sync, rename)
// happen here.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "render/Renderer.h"

namespace rada {

class FrameWriter {
 public:
  // `threads` pictures are encoded at once; at most `queued` wait besides, after which Push waits
  // for one to be done, so a fast run holds (threads + queued) frames' memory at most.
  explicit FrameWriter(int threads = DefaultThreads(), int queued = 2);
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;
  ~FrameWriter();

  // Queues the frame to be written to `path`. Throws json::InputError naming the file and the
  // reason once an earlier picture has failed.
  void Push(const Renderer::FrameRows& rows, std::filesystem::path path);
  // Waits until every queued picture is written; throws as Push does.
  void Finish();

  // Half the machine's cores, 1 to 4: each picture's encoder runs two strips at once.
  static int DefaultThreads();

 private:
  struct Job {
    std::vector<uint8_t> rows;
    Renderer::FrameRows shape;
    std::filesystem::path path;
  };

  void Work();
  void ThrowIfFailed();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::vector<std::vector<uint8_t>> spare_;  // buffers of written frames, reused
  size_t queued_;
  int busy_ = 0;
  bool stopping_ = false;
  std::string failure_;
  std::vector<std::thread> threads_;
};

}  // namespace rada
