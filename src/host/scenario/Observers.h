#pragma once
// A list of callbacks that follow a run. Each tool that follows it (the console, the frames, the
// report, the resume check) adds its own; none replaces or has to chain another's.

#include <functional>
#include <utility>
#include <vector>

namespace rada {

template <class... Args>
class Observers {
 public:
  // Called after those added before it, for as long as the runner lives.
  void Add(std::function<void(Args...)> f) { list_.push_back(std::move(f)); }
  void operator()(Args... args) const {
    for (const auto& f : list_) f(args...);
  }
  bool empty() const { return list_.empty(); }

 private:
  std::vector<std::function<void(Args...)>> list_;
};

}  // namespace rada
