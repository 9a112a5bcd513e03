// The Build's spell walk over the designer texts of a GFF file: every localized string,
// struct and list reachable from the top, with a spelling test that fails some texts and with
// the one that passes every text.
#include <cstdint>
#include <string>

#include "verify/verifymodule.h"
#include "exobase/resgff.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  CResGFF gff;
  if (krfuzz::LoadBytes(gff, data, size)) {
    CResStruct top;
    if (gff.GetTopLevelStruct(&top)) {
      CheckGffTexts(gff, &top, CountNoSpellingErrors);
      CheckGffTexts(gff, &top, [](const CExoString& text, int32_t& spelling, int32_t& grammar) {
        const std::string value = text.Text() ? text.Text() : "";
        spelling = value.find('x') != std::string::npos ? 1 : 0;
        grammar = value.size() > 200 ? 1 : 0;
      });
    }
  }
  krfuzz::ReleaseBytes(gff);
  return 0;
}
