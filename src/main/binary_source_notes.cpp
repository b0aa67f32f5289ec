// The notes on sources in a binary form, each naming its file as it was listed.
#include "main/binary_source_notes.h"

#include "platform/codepage.h"

namespace stelvan {

namespace {

// How a source listed as its bytes can be had as text.
const char* how_to_get_text(uint8_t mark) {
  switch (mark) {
    case 255:
      return "a tokenized GW-BASIC or BASICA file; load it in the interpreter and save it as "
             "text with SAVE \"NAME\",A";
    case 254:
      return "a protected GW-BASIC or BASICA file, which the interpreter does not save as "
             "text; list an unprotected copy saved with SAVE \"NAME\",A";
    default:
      return "a QuickBASIC file in its fast-load format; save it as text with Save As, "
             "format Text, in QuickBASIC";
  }
}

std::string note(const BinarySource& source) {
  const std::string file = "stelvan: the source file " + cp437_text_to_utf8(source.path);
  if (source.as_text) return file + " was listed from its tokenized GW-BASIC or BASICA form\n";
  if (!source.why.empty())
    return file + " looks like a tokenized GW-BASIC or BASICA file, but it breaks at byte " +
           std::to_string(source.broke_at) + " (counted from 0): " + source.why +
           "; it was listed as its bytes\n";
  return file + " looks like " + how_to_get_text(source.mark) + "\n";
}

}  // namespace

std::string binary_source_notes(const std::vector<BinarySource>& sources) {
  std::string notes;
  for (const BinarySource& source : sources) notes += note(source);
  return notes;
}

}  // namespace stelvan
