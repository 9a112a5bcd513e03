// The standard transition script as the area transition dialog copies it: the input is the
// script source; the copy must keep no comment line and end every line with CR LF.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/transitionscript.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  const std::string text = TransitionScriptText(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) std::abort();
    const std::string line = text.substr(start, end - start);
    if (line.find('\r') != std::string::npos) std::abort();
    size_t first = 0;
    while (first < line.size() && static_cast<unsigned char>(line[first]) < 33) ++first;
    if (line.compare(first, 2, "//") == 0) std::abort();
    start = end + 2;
  }
  (void)TransitionScriptStem(CExoString(std::string(reinterpret_cast<const char*>(data), size).c_str()));
  return 0;
}
