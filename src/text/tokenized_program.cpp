#include "text/tokenized_program.h"

namespace stelvan {

TokenizedProgram read_tokenized_program(std::string_view) {
  return {};
}

}  // namespace stelvan
