// One source line from the read buffer of its input channel to the listing channel, in
// pieces: the line is prepared and printed as it is read, so that a line of any length,
// even one that never ends, needs no more memory than a short one.
#include "listing/source_lines.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "listing/includes.h"
#include "listing/line_preparation.h"
#include "listing/listing_pages.h"
#include "output/listing_channel.h"
#include "output/page_eject.h"
#include "runtime/events.h"
#include "runtime/traps.h"
#include "text/tokenized_program.h"

namespace stelvan {

namespace {

// The most bytes of a line taken from the read buffer at a time: a long line is worked
// on in pieces of some dozens of printed pieces, with the event check between them as
// between lines (a piece costs a few microseconds).
constexpr size_t kPieceBytes = 4096;
// The bytes of a long line that count as one step of the event check, as a short line
// does: the keys are looked at as often for a long line as for short ones.
constexpr size_t kEventStepBytes = 256;
// How long one wait for a pipe or device lasts between two event checks.
constexpr int kWaitTickMs = 50;
// The most plain lines copied at a time.
constexpr int kRunLines = 64;
// The longest line (before its line end) listed whole from the read buffer.
constexpr size_t kWholeLineBytes = 4096;

SourceFile& channel_file(Ctx& c, int channel) {
  if (channel < 1 || channel > 10) raise_error(kSubscriptOutOfRange);
  auto& file = c.st.input[channel];
  if (!file || !file->is_open()) raise_error(kBadFileNumber);
  return *file;
}

// The channel's next byte in its buffer, or its end known. A read error is a step under
// the active trap; a pipe or device without data yet is waited for, the event check
// running between the waits as in the program's timed waits.
void load_source(Ctx& c, SourceFile& file) {
  for (;;) {
    int result = 0;
    run_step(c, [&] {
      result = file.load();
      if (result > 0) raise_error(result);
    });
    if (result == 0) return;
    check_events(c);
    file.wait_for_data(kWaitTickMs);
  }
}

// Lines held whole by the read buffer (up to kWholeLineBytes), that are not possibly an
// $include line that is followed. A line that fits the page width once prepared goes to
// the listing channel in a run of such lines: a line without control codes straight
// from the read buffer (lines that end in CR LF in one copy with their line ends, the
// others with a CR LF put in place of theirs), any other line prepared straight into the
// channel's buffer; then the run's lines are counted and paged as any other lines. A
// longer line is wrapped as one text, on its own. Returns how many lines were listed;
// stops before the first other line, or at the end of the file (the listing loop's end
// tests come next).
int list_whole_lines(Ctx& c, SourceFile& file) {
  RunState& s = c.st;
  // A page format code of a hand-edited file that begins with a printable byte may
  // stand in any line of a .BAT file.
  const bool bat_file = main_file_is_bat(s);
  if (bat_file && !s.page_eject_code.empty() && static_cast<uint8_t>(s.page_eject_code[0]) >= 32)
    return 0;
  const size_t fits = s.page_width < 0 ? 0 : static_cast<size_t>(s.page_width);
  auto may_be_include = [&](std::string_view text) {
    if (!s.follow_includes) return false;
    size_t first = text.find_first_not_of(' ');
    return first != std::string_view::npos &&
           IncludeLineTest::may_hold(text[first], c.io.qb_includes);
  };
  int listed = 0;
  for (;;) {
    // A run ends before the line that fills the page, whose page work differs.
    const int most = std::clamp(lines_before_eject(s), 1, kRunLines);
    size_t length = 0;
    int lines = 0;
    std::string_view unsent;   // lines with CR LF ends not yet written
    std::string_view wrapped;  // a line longer than the page width
    // Plain lines with CR LF ends (or LF ends, read the unix way) are found in one go
    // where they may come: first, and after a line with such an end.
    bool crlf = !s.follow_includes;
    for (; lines < most; ++lines) {
      if (crlf && file.lf_ends()) {
        // Lines with LF ends: each copied with a CR LF put in place of its LF.
        if (!unsent.empty()) listing_write(c, unsent);
        unsent = {};
        int plain = most - lines;
        listing_write_into(c, static_cast<size_t>(plain) * (fits + 2) + SourceFile::kCopySlack,
                           [&](char* out) {
                             size_t written = 0;
                             length += file.plain_lf_lines(length, fits, plain, out, written);
                             return written;
                           });
        lines += plain;
        if (lines == most) break;
      } else if (crlf) {
        int plain = most - lines;
        std::string_view run = file.plain_lines(length, fits, plain);
        if (unsent.empty())
          unsent = run;
        else
          unsent = {unsent.data(), unsent.size() + run.size()};
        length += run.size();
        lines += plain;
        if (lines == most) break;
      }
      bool controls = false;
      std::string_view line = file.short_line(length, kWholeLineBytes, controls);
      if (line.empty()) break;
      const bool crlf_end = line.ends_with("\r\n");
      crlf = (crlf_end || file.lf_ends()) && !s.follow_includes;
      std::string_view text = line.substr(0, line.size() - (crlf_end ? 2 : 1));
      if (controls) {
        // Prepared straight into the listing channel's buffer, with its CR LF, when it
        // fits the page width (and is not possibly an $include line); a longer line is
        // prepared on its own, to be wrapped.
        listing_write(c, unsent);
        unsent = {};
        bool include = false;
        bool put = false;
        listing_write_into(c, fits + 2 + LinePreparer::kWriteSlack, [&](char* out) {
          const size_t n = LinePreparer(s.page_eject_code, bat_file)
                               .prepare_line(text, out, fits, s.speed.line_buffer);
          if (n == LinePreparer::kTooLong) return size_t{0};
          include = may_be_include({out, n});
          if (include) return size_t{0};
          out[n] = '\r';
          out[n + 1] = '\n';
          put = true;
          return n + 2;
        });
        if (include) break;
        if (put) {
          length += line.size();
          continue;
        }
        text = LinePreparer(s.page_eject_code, bat_file).prepare(text, true, s.speed.line_buffer);
      }
      if (may_be_include(text)) break;
      if (text.size() > fits) {
        if (lines == 0) {
          wrapped = text;
          length = line.size();
          lines = 1;
        }
        break;
      }
      length += line.size();
      if (unsent.empty()) unsent = line.substr(0, 0);
      if (crlf_end) {
        unsent = {unsent.data(), unsent.size() + line.size()};
      } else {
        // The lines before it and its text in one copy, then its new line end.
        listing_write_line(c, {unsent.data(), unsent.size() + text.size()});
        unsent = {};
      }
    }
    if (lines == 0) return listed;
    s.lines_read[s.include_level] += lines;
    if (!wrapped.empty()) {
      TextPrinter(c, s.page_width).finish(wrapped);
    } else {
      listing_write(c, unsent);
      // As for each line: the lines left seen before the last one is counted.
      s.lines_left_seen = page_advance(c, lines - 1);
    }
    file.pass_over(length);
    count_listing_line(c);
    // The event checks of the run's lines come after its copy: a pause or Ctrl+Break
    // falls between runs, never inside a line.
    check_events_often(c, static_cast<uint32_t>(lines));
    listed += lines;
    load_source(c, file);
    if (file.at_end()) return listed;
  }
}

// The first byte of a file saved in a BASIC interpreter's binary form: 255 (GW-BASIC and
// BASICA), 254 (the same, protected) or 252 (QuickBASIC's fast-load format); 0 for a
// file that begins otherwise or is empty.
uint8_t binary_mark(uint8_t first) {
  return first == 255 || first == 254 || first == 252 ? first : 0;
}

// The form of a regular file just opened, from its first bytes. A tokenized program that
// reads whole is read as its program text from then on, unless it is listed as bytes.
BinarySource binary_form(const Platform& io, SourceFile& file) {
  BinarySource form;
  std::string head;
  check(file.read_head(1, head));
  if (head.empty()) return form;
  form.mark = binary_mark(static_cast<uint8_t>(head[0]));
  if (form.mark != 255 || !io.tokenized_as_text) return form;
  // A longer file than a program can be tells its reader so by its one byte more.
  check(file.read_head(kTokenizedProgramMost + 1, head));
  TokenizedProgram program = read_tokenized_program(head);
  if (program.form == TokenizedProgram::Form::program) {
    check(file.read_instead(program.text));
    form.as_text = true;
  } else if (program.form == TokenizedProgram::Form::broken) {
    form.broke_at = program.broke_at;
    form.why = std::move(program.why);
  }
  return form;
}

// A source in a binary form kept for the note after the run: each file once, however
// often it is opened.
void keep_binary_source(Ctx& c, int channel, BinarySource form) {
  if (form.mark == 0) return;
  form.path = c.st.source_paths[channel];
  auto& kept = c.io.binary_sources;
  if (std::none_of(kept.begin(), kept.end(),
                   [&](const BinarySource& k) { return k.path == form.path; }))
    kept.push_back(std::move(form));
}

}  // namespace

void open_source(Ctx& c, const std::string& path, int channel, const std::string& beside) {
  if (channel < 1 || channel > 10) raise_error(kSubscriptOutOfRange);
  // An include file is named in the stop line as it was written.
  if (channel > 1) c.st.opening = path;
  BinarySource form;
  run_step(c, [&] {
    form = {};
    std::string opened = path;
    auto resolved = c.io.drives.resolve_existing(path);
    if (!beside.empty() && (resolved.error == kFileNotFound || resolved.error == kPathNotFound)) {
      // Not found at `path`: looked for beside; when it is not there either, the
      // failure at `path` is the one reported.
      auto there = c.io.drives.resolve_existing(beside + path);
      if (there.error == 0) {
        resolved = there;
        opened = beside + path;
      }
    }
    check(resolved.error);
    auto file = std::make_unique<SourceFile>();
    check(file->open(resolved.host_path, c.io.line_ends));
    if (file->size() >= 0) form = binary_form(c.io, *file);
    c.st.input[channel] = std::move(file);
    c.st.source_paths[channel] = opened;
    auto& read = c.io.files_read;
    if (std::find(read.begin(), read.end(), resolved.host_path) == read.end())
      read.push_back(resolved.host_path);
  });
  c.st.opening.clear();
  keep_binary_source(c, channel, std::move(form));
}

void note_pipe_form(Ctx& c, int channel) {
  SourceFile& file = channel_file(c, channel);
  if (file.size() >= 0) return;
  load_source(c, file);
  BinarySource form;
  if (!file.at_end()) form.mark = binary_mark(file.next_byte());
  keep_binary_source(c, channel, std::move(form));
}

bool source_at_end(Ctx& c, int channel) {
  SourceFile& file = channel_file(c, channel);
  load_source(c, file);
  return file.at_end();
}

bool list_source_line(Ctx& c) {
  RunState& s = c.st;
  SourceFile& file = channel_file(c, s.include_level);
  for (;;) {
    load_source(c, file);
    if (!file.at_end()) break;
    run_step(c, [] { raise_error(kInputPastEnd); });
  }
  if (list_whole_lines(c, file) > 0 && file.at_end()) return false;
  LinePreparer preparer(s.page_eject_code, main_file_is_bat(s));
  IncludeLineTest include_test(c.io.qb_includes);
  TextPrinter printer(c, s.page_width);
  // An include line is held whole in current_line (its name runs to its end); every
  // other line is printed as it comes, once the include test has decided.
  enum class Stage { testing, printing, holding };
  Stage stage = s.follow_includes ? Stage::testing : Stage::printing;
  auto pass_on = [&](std::string_view text, bool line_end) {
    if (stage == Stage::testing) {
      switch (include_test.look(text, line_end)) {
        case IncludeLineTest::Verdict::undecided:
          return;
        case IncludeLineTest::Verdict::ordinary:
          include_test.print_kept(printer);
          stage = Stage::printing;
          break;
        case IncludeLineTest::Verdict::include:
          s.current_line.clear();
          include_test.append_kept(s.current_line);
          stage = Stage::holding;
          break;
      }
    }
    if (stage == Stage::holding)
      s.current_line.append(text);
    else if (line_end)
      printer.finish(text);
    else
      printer.put(text);
  };

  bool line_end = false;
  std::string_view raw = file.take_piece(kPieceBytes, line_end);
  std::string_view text =
      preparer.prepare(raw, line_end, s.speed.line_buffer, file.piece_had_controls());
  s.lines_read[s.include_level] += 1;
  check_events_often(c);
  for (;;) {
    pass_on(text, line_end);
    if (line_end) break;
    load_source(c, file);
    if (file.at_end()) {
      // The last line ends at the end of the data (or at code 26).
      line_end = true;
      text = preparer.prepare({}, true, s.speed.line_buffer);
      continue;
    }
    check_events_often(c, static_cast<uint32_t>(std::max<size_t>(
                              1, (raw.size() + kEventStepBytes - 1) / kEventStepBytes)));
    raw = file.take_piece(kPieceBytes, line_end);
    text = preparer.prepare(raw, line_end, s.speed.line_buffer, file.piece_had_controls());
  }
  if (stage != Stage::holding) {
    count_listing_line(c);
    return false;
  }
  if (try_descend(c, s.current_line)) return true;
  print_listing_line(c);
  return false;
}

}  // namespace stelvan
