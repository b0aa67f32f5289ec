// A rendered printer: the page model, the text or PDF form, and the document's bytes
// held until the destination has taken them.
#include "printers/rendered_printer.h"

#include "platform/error_numbers.h"

namespace stelvan {

namespace {

class RenderedPrinter : public Sink {
 public:
  RenderedPrinter(int page_length, std::unique_ptr<PdfDocument> pdf, std::unique_ptr<Sink> dest,
                  std::shared_ptr<PrinterReport> report)
      : model_(page_length),
        pdf_(std::move(pdf)),
        dest_(std::move(dest)),
        report_(std::move(report)) {
    if (report_) report_->form = pdf_ ? "PDF" : "text";
  }
  ~RenderedPrinter() override { close(); }
  RenderedPrinter(const RenderedPrinter&) = delete;
  RenderedPrinter& operator=(const RenderedPrinter&) = delete;

  // The bytes are taken only once what was held before has gone on, so that bytes sent
  // again after a failure are rendered once.
  size_t write(const char* data, size_t n, int& error) override {
    error = send_held();
    if (error != 0) return 0;
    model_.feed(std::string_view(data, n));
    render(model_.take_finished());
    error = pdf_ && pdf_->failed() ? kDeviceIoError : send_held();
    return n;
  }

  int send_held() override {
    int error = 0;
    // With nothing held, an empty write asks whether the destination still takes bytes
    // (a printer command that has ended does not).
    do {
      size_t left = held_.size() - sent_;
      size_t n = std::min(dest_->write(held_.data() + sent_, left, error), left);
      sent_ += n;
      if (error == 0 && n == 0 && left > 0) error = kDeviceIoError;
    } while (error == 0 && sent_ < held_.size());
    if (sent_ == held_.size()) {
      held_.clear();
      sent_ = 0;
    }
    return error;
  }

  int end() override {
    if (!ended_) {
      ended_ = true;
      model_.end();
      render(model_.take_finished());
      if (pdf_) pdf_->finish();
      if (report_) report_->pages = model_.pages();
    }
    // The finished document goes on a part at a time, each once the last has gone.
    for (;;) {
      if (pdf_ && pdf_->failed()) return kDeviceIoError;
      if (int error = send_held(); error != 0) return error;
      if (pdf_) held_ = pdf_->take_output();
      if (held_.empty()) break;
    }
    // The destination completes the document in turn (a file renamed into place, a
    // command handed the spooled document).
    return dest_->end();
  }

  // The pages before the mark's are rendered by now: an entry falls on the next one, a
  // link on the line printed last.
  void mark(const OutlineMark& m) override {
    if (!pdf_) return;
    switch (m.kind) {
      case OutlineMark::Kind::entry:
        pdf_->add_outline(m.level, m.name);
        break;
      case OutlineMark::Kind::include_link: {
        const PageModel::Place at = model_.last_printed();
        pdf_->add_link(at.page, at.line);
        break;
      }
      case OutlineMark::Kind::not_listed:
        pdf_->drop_outline();
        break;
    }
  }

  void stop_waiting() override { dest_->stop_waiting(); }
  std::optional<size_t> in_flight() const override { return std::nullopt; }

  // The document is finished by end(), which the channel's close calls first; a channel
  // that is dropped (the printer reselected, a failed close) sends nothing more.
  int close() override {
    if (closed_) return 0;
    closed_ = true;
    return dest_->close();
  }

  std::optional<DeviceFailure> failure() const override { return dest_->failure(); }

 private:
  void render(std::vector<PrintedPage> pages) {
    for (const PrintedPage& page : pages) {
      if (pdf_) {
        pdf_->add_page(page);
      } else {
        // The text form: pages separated by one form feed.
        if (rendered_ > 0) held_ += '\f';
        append_page_text(page, held_);
      }
      ++rendered_;
    }
    model_.reuse(pages);
  }

  PageModel model_;
  std::unique_ptr<PdfDocument> pdf_;  // null for the text form
  std::unique_ptr<Sink> dest_;
  std::shared_ptr<PrinterReport> report_;
  std::string held_;  // the document's bytes not yet taken by the destination
  size_t sent_ = 0;   // ... of which the first sent_ have gone
  int rendered_ = 0;
  bool ended_ = false;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<Sink> rendered_printer(int page_length, std::unique_ptr<PdfDocument> pdf,
                                       std::unique_ptr<Sink> dest,
                                       std::shared_ptr<PrinterReport> report) {
  return std::make_unique<RenderedPrinter>(page_length, std::move(pdf), std::move(dest),
                                           std::move(report));
}

}  // namespace stelvan
