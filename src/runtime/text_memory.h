// SPDX-License-Identifier: MIT
// Text memory: the one pool of 60,000 bytes that holds every live text of a
// run and the buffer of every open channel.
//
// The pool is accounted in arithmetic: a holder acquires the byte count of
// what it keeps and releases it when done; nothing is copied to measure it.
#ifndef BRINDLEX_RUNTIME_TEXT_MEMORY_H_
#define BRINDLEX_RUNTIME_TEXT_MEMORY_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/call_site.h"

namespace brindlex {

// The longest text: a join or a line beyond it is an error of its own.
inline constexpr std::size_t kMaxTextLength = 32767;

class TextMemory {
 public:
  static constexpr std::size_t kCapacity = 60000;

  // Takes bytes for a text. Raises 14 "Out of string space" when they do not
  // fit beside what is held.
  void Acquire(std::size_t bytes, CallSite site = CallSite()) {
    Require(bytes, site);
    free_ -= bytes;
  }
  // Takes bytes for a channel buffer. Raises 7 "Out of memory" when they do
  // not fit.
  void AcquireBuffer(std::size_t bytes, CallSite site = CallSite());
  // Takes bytes whose room a check made since the last Acquire already
  // proved, so no check can fail here. REQUIRES: bytes <= Free().
  void Take(std::size_t bytes) noexcept { free_ -= bytes; }
  // Gives back bytes taken before. REQUIRES: bytes <= InUse().
  void Release(std::size_t bytes) noexcept { free_ += bytes; }

  // Raises 14 unless a text of `bytes` could be placed now, without taking
  // it: for a transient copy that is released as soon as it is made.
  void Require(std::size_t bytes, CallSite site = CallSite()) const {
    if (bytes > Free()) RaiseOutOfStringSpace(site);
  }

  std::size_t InUse() const { return kCapacity - free_; }
  std::size_t Free() const { return free_; }

 private:
  [[noreturn]] static void RaiseOutOfStringSpace(CallSite site);

  // The free bytes, which every check compares with.
  std::size_t free_ = kCapacity;
};

// A text held in text memory for as long as this object lives.
class HeldText {
 public:
  HeldText() = default;
  // Raises 14 when the bytes do not fit.
  HeldText(TextMemory& memory, std::string bytes, CallSite site = CallSite())
      : bytes_(std::move(bytes)) {
    memory.Acquire(bytes_.size(), site);
    memory_ = &memory;
  }
  HeldText(HeldText&& other) noexcept
      : memory_(std::exchange(other.memory_, nullptr)), bytes_(std::move(other.bytes_)) {
    other.bytes_.clear();
  }
  HeldText& operator=(HeldText&& other) noexcept {
    if (this != &other) {
      Drop();
      memory_ = std::exchange(other.memory_, nullptr);
      bytes_.swap(other.bytes_);
      other.bytes_.clear();
    }
    return *this;
  }
  HeldText(const HeldText&) = delete;
  HeldText& operator=(const HeldText&) = delete;
  ~HeldText() { Drop(); }

  const std::string& bytes() const { return bytes_; }
  std::string_view view() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

  // Gives the bytes up: the text is released from text memory and its
  // storage handed to the caller (to be reused for another text); this
  // object is left empty, holding nothing.
  std::string TakeBytes() noexcept {
    if (memory_ != nullptr) memory_->Release(bytes_.size());
    memory_ = nullptr;
    return std::move(bytes_);
  }

 private:
  void Drop() noexcept {
    if (memory_ != nullptr) memory_->Release(bytes_.size());
    memory_ = nullptr;
    bytes_.clear();
  }

  TextMemory* memory_ = nullptr;
  std::string bytes_;
};

}  // namespace brindlex

#endif  // BRINDLEX_RUNTIME_TEXT_MEMORY_H_
