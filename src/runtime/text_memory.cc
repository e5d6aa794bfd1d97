#include "runtime/text_memory.h"

#include "runtime/run_time_error.h"

namespace brindlex {

void TextMemory::Acquire(std::size_t bytes, const CallSite& site) {
  if (bytes > Free()) Raise(ErrorCode::kOutOfStringSpace, site);
  in_use_ += bytes;
}

void TextMemory::AcquireBuffer(std::size_t bytes, const CallSite& site) {
  if (bytes > Free()) Raise(ErrorCode::kOutOfMemory, site);
  in_use_ += bytes;
}

void TextMemory::Release(std::size_t bytes) noexcept {
  in_use_ -= bytes;
}

void TextMemory::Require(std::size_t bytes, const CallSite& site) const {
  if (bytes > Free()) Raise(ErrorCode::kOutOfStringSpace, site);
}

HeldText::HeldText(TextMemory& memory, std::string bytes, const CallSite& site)
    : bytes_(std::move(bytes)) {
  memory.Acquire(bytes_.size(), site);
  memory_ = &memory;
}

HeldText::HeldText(HeldText&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)), bytes_(std::move(other.bytes_)) {
  other.bytes_.clear();
}

HeldText& HeldText::operator=(HeldText&& other) noexcept {
  if (this != &other) {
    Drop();
    memory_ = std::exchange(other.memory_, nullptr);
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
  }
  return *this;
}

HeldText::~HeldText() {
  Drop();
}

void HeldText::Drop() noexcept {
  if (memory_ != nullptr) memory_->Release(bytes_.size());
  memory_ = nullptr;
  bytes_.clear();
}

}  // namespace brindlex
