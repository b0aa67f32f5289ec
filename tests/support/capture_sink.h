// A capturing printer: keeps the bytes it is sent, and fails once at each planned offset.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/sink.h"

namespace stelvan::test {

class CaptureSink : public Sink {
 public:
  struct Failure {
    size_t offset;  // bytes accepted in all before the failure
    int error;
  };
  explicit CaptureSink(std::shared_ptr<std::string> bytes, std::vector<Failure> plan = {});
  size_t write(const char* data, size_t n, int& error) override;

 private:
  std::shared_ptr<std::string> bytes_;
  std::vector<Failure> plan_;  // in offset order
  size_t next_ = 0;            // the next planned failure
  size_t accepted_ = 0;
};

}  // namespace stelvan::test
