/*
 * Hands frames from the caller's thread to workers that encode and write them. Push copies the
 * rows into a job, a worker takes it, and the used buffer returns for a later Push. One condition
 * variable serves every kind of waiter, so each change notifies all. A worker's error surfaces in
 * the caller's next Push or Finish.
 */
#include "host/cli/FrameWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "loader/Json.h"
#include "platform/device/WholeFile.h"
#include "render/PngEncoder.h"

namespace rada {

int FrameWriter::DefaultThreads() {
  // 12 cores give 6, cut to 4; an unknown count reads as 0 and gives 1.
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));
}

FrameWriter::FrameWriter(int threads, int queued) : queued_(static_cast<size_t>(std::max(1, queued))) {
  for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { Work(); });
}

FrameWriter::~FrameWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // Workers leave only once the queue is empty, so queued pictures are still handled before the
  // join.
  for (std::thread& t : threads_) t.join();
}

void FrameWriter::ThrowIfFailed() {
  if (!failure_.empty()) throw json::InputError(failure_);
}

void FrameWriter::Push(const Renderer::FrameRows& rows, std::filesystem::path path) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return jobs_.size() < queued_ || !failure_.empty(); });
  ThrowIfFailed();
  Job job;
  if (!spare_.empty()) {
    job.rows = std::move(spare_.back());
    spare_.pop_back();
  }
  // The copy runs unlocked so that workers can go on; the job is not in the queue yet.
  lock.unlock();
  const size_t bytes = static_cast<size_t>(rows.stride) * static_cast<size_t>(rows.height);
  job.rows.resize(bytes);
  std::memcpy(job.rows.data(), rows.data, bytes);
  job.shape = rows;
  job.path = std::move(path);
  lock.lock();
  jobs_.push_back(std::move(job));
  lock.unlock();
  changed_.notify_all();
}

void FrameWriter::Finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return (jobs_.empty() && busy_ == 0) || !failure_.empty(); });
  ThrowIfFailed();
}

void FrameWriter::Work() {
  PngEncoder encoder(2);
  RgbaImage image;
  std::vector<uint8_t> png;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Raised under the lock that took the job, so Finish cannot mistake an empty queue for
    // finished work.
    ++busy_;
    lock.unlock();
    changed_.notify_all();

    std::string error;
    Renderer::FrameRows rows = job.shape;
    // The copied shape still holds the caller's pointer; the job's own rows replace it.
    rows.data = job.rows.data();
    // An opaque frame (the camera view lies under everything) is read as the frame buffer holds
    // it; one with see-through pixels is converted to straight RGBA first.
    bool encoded = std::endian::native == std::endian::little && rows.stride == rows.width * 4 &&
                   encoder.Encode(rows.data, rows.width, rows.height, png, error, PngEncoder::PixelOrder::kBgraOpaque);
    if (!encoded) {
      Renderer::ToRgba(rows, image);
      encoded = encoder.Encode(image.pixels.data(), image.width, image.height, png, error);
    }
    if (encoded) {
      try {
        // Frames are pictures to look at, not progress: the file is synced, the folder need not be.
        WriteWholeFile(job.path.string(), BytesOf(png), WholeFileOptions{.replace = true, .syncFolder = false});
      } catch (const std::exception& e) {
        error = e.what();
      }
    } else {
      error = "cannot encode " + job.path.string() + ": " + error;
    }

    lock.lock();
    --busy_;
    spare_.push_back(std::move(job.rows));
    // The first failure stays for good: every later Push and Finish throws it.
    if (!error.empty() && failure_.empty()) failure_ = error;
    changed_.notify_all();
  }
}

}  // namespace rada
