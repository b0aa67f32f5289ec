// The capturing printer of the tests.
#include "support/capture_sink.h"

#include <algorithm>

namespace stelvan::test {

CaptureSink::CaptureSink(std::shared_ptr<std::string> bytes, std::vector<Failure> plan)
    : bytes_(std::move(bytes)), plan_(std::move(plan)) {
  // write looks only at the next planned failure, so the plan must be in offset order; a stable
  // sort keeps failures with equal offsets in the order given.
  std::stable_sort(plan_.begin(), plan_.end(),
                   [](const Failure& a, const Failure& b) { return a.offset < b.offset; });
}

size_t CaptureSink::write(const char* data, size_t n, int& error) {
  error = 0;
  // A write that only reaches the offset succeeds. With 8 bytes accepted and a failure at 10, five
  // more bytes store 2 and return 2 with the error. Each failure is used once, so a retry goes on
  // from there.
  if (next_ < plan_.size() && accepted_ + n > plan_[next_].offset) {
    const Failure& f = plan_[next_++];
    size_t take = f.offset > accepted_ ? f.offset - accepted_ : 0;
    bytes_->append(data, take);
    accepted_ += take;
    error = f.error;
    return take;
  }
  bytes_->append(data, n);
  accepted_ += n;
  return n;
}

}  // namespace stelvan::test
