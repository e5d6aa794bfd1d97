#include "log/caller_entry.h"

#include <cstddef>
#include <string>
#include <utility>

#include "log/text_ops.h"
#include "runtime/run_time_error.h"

namespace brindlex {
namespace {

// The discarded tail of a detail line and the shown part of its time.
constexpr std::ptrdiff_t kTailLength = 27;
constexpr std::ptrdiff_t kTimeLength = 20;
constexpr std::string_view kSeparator = "called at";

// A text of the derivation: its bytes stay where they are (a view into the
// detail line or a joined text), but its size is held in text memory for as
// long as it is alive, as if it had been copied there.
class Counted {
 public:
  Counted(TextMemory& memory, std::string_view view, const CallSite& site = CallSite())
      : memory_(memory), view_(view) {
    memory_.Acquire(view_.size(), site);
  }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  ~Counted() { Release(); }

  std::string_view view() const { return view_; }
  void Release() noexcept {
    memory_.Release(view_.size());
    view_ = {};
  }

 private:
  TextMemory& memory_;
  std::string_view view_;
};

}  // namespace

// Each text of the derivation is held from the step that makes it to the
// step that last uses it, so the peak is s, name and tail together.
HeldText MakeCallerEntry(TextMemory& memory, std::string_view detail_line) {
  Counted s(memory,
            TextLeft(detail_line, static_cast<std::ptrdiff_t>(detail_line.size()) - kTailLength));
  const std::size_t p = TextFind(s.view(), kSeparator);
  Counted name(memory, TextLeft(s.view(), static_cast<std::ptrdiff_t>(p) - 1));
  Counted tail(memory, TextRight(s.view(), kTimeLength));
  s.Release();

  const std::string t_bytes = TextJoin(TextJoin(name.view(), "- "), tail.view());
  Counted t(memory, t_bytes);
  name.Release();
  tail.Release();

  Counted right(memory, TextTrimRight(t.view()));
  t.Release();
  Counted trimmed(memory, TextTrimLeft(right.view()));
  right.Release();
  return HeldText(memory, TextJoin(trimmed.view(), "."));
}

}  // namespace brindlex
