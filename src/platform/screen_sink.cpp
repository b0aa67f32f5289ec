// The screen device: the printer's lines written on the active page.
#include "platform/screen_sink.h"

#include <string_view>

#include "platform/screen.h"

namespace stelvan {

namespace {

class ScreenSink : public Sink {
 public:
  explicit ScreenSink(Screen& screen) : screen_(screen) {}
  size_t write(const char* data, size_t n, int& error) override {
    error = 0;
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
      char ch = data[i];
      if (ch != '\r' && ch != '\n') {
        after_cr_ = false;
        continue;
      }
      screen_.write(std::string_view(data + start, i - start));
      start = i + 1;
      if (ch == '\n' && after_cr_) {
        after_cr_ = false;
        continue;
      }
      screen_.line_end();
      after_cr_ = ch == '\r';
    }
    screen_.write(std::string_view(data + start, n - start));
    return n;
  }
  bool is_screen() const override { return true; }

 private:
  Screen& screen_;
  bool after_cr_ = false;
};

}  // namespace

std::unique_ptr<Sink> screen_sink(Screen& screen) {
  return std::make_unique<ScreenSink>(screen);
}

}  // namespace stelvan
