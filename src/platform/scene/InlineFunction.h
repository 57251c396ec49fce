#pragma once
// A move-only callable taking and returning nothing, that keeps a callable of up to
// kInlineBytes (its captures) inside itself and only a larger one on the heap.
//
// The scene's queued events are made every frame while a finger drags or bodies touch, and
// std::function takes the captures of any callable that is not trivially copyable (a weak
// pointer, a reference) from the heap; this does not.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace rada {

class InlineFunction {
 public:
  static constexpr size_t kInlineBytes = 64;

  InlineFunction() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InlineFunction>>>
  InlineFunction(F&& f) {  // NOLINT: implicit, as std::function is, from any callable
    using Fn = std::decay_t<F>;
    if constexpr (kFitsInside<Fn>) {
      ::new (static_cast<void*>(storage_)) Fn(std::forward<F>(f));
      ops_ = &kInsideOps<Fn>;
    } else {
      ::new (static_cast<void*>(storage_)) Fn*(new Fn(std::forward<F>(f)));
      ops_ = &kHeapOps<Fn>;
    }
  }
  InlineFunction(InlineFunction&& o) noexcept { TakeFrom(o); }
  InlineFunction& operator=(InlineFunction&& o) noexcept {
    if (this != &o) {
      Reset();
      TakeFrom(o);
    }
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { Reset(); }

  void operator()() { ops_->call(storage_); }
  explicit operator bool() const { return ops_ != nullptr; }

 private:
  struct Ops {
    void (*call)(void* self);
    void (*move)(void* to, void* from);  // leaves `from` destroyed
    void (*destroy)(void* self);
  };

  template <class Fn>
  static constexpr bool kFitsInside =
      sizeof(Fn) <= kInlineBytes &&
      alignof(Fn) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<Fn>;

  template <class Fn>
  static constexpr Ops kInsideOps = {
      [](void* self) { (*std::launder(static_cast<Fn*>(self)))(); },
      [](void* to, void* from) {
        Fn* source = std::launder(static_cast<Fn*>(from));
        ::new (to) Fn(std::move(*source));
        source->~Fn();
      },
      [](void* self) { std::launder(static_cast<Fn*>(self))->~Fn(); },
  };
  template <class Fn>
  static constexpr Ops kHeapOps = {
      [](void* self) { (**std::launder(static_cast<Fn**>(self)))(); },
      [](void* to, void* from) { ::new (to) Fn*(*std::launder(static_cast<Fn**>(from))); },
      [](void* self) { delete *std::launder(static_cast<Fn**>(self)); },
  };

  void TakeFrom(InlineFunction& o) noexcept {
    if (o.ops_ == nullptr) return;
    o.ops_->move(storage_, o.storage_);
    ops_ = std::exchange(o.ops_, nullptr);
  }
  void Reset() noexcept {
    if (ops_ == nullptr) return;
    std::exchange(ops_, nullptr)->destroy(storage_);
  }

  alignas(std::max_align_t) unsigned char storage_[kInlineBytes];
  const Ops* ops_ = nullptr;
};

}  // namespace rada
