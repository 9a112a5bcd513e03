// The Build's spell walk over the designer texts of a GFF file: every localized string,
// struct and list reachable from the top, with a spelling test that fails some texts and with
// the one that passes every text.
#include <cstdint>
#include <string>
#include <vector>

#include "verify/verifymodule.h"
#include "exobase/resgff.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  CResGFF gff;
  if (krfuzz::LoadBytes(gff, data, size)) {
    CResStruct top;
    if (gff.GetTopLevelStruct(&top)) {
      CheckGffTexts(gff, &top, NoMisspeltWords);
      SpellFinding finding;
      CheckGffTexts(
          gff, &top,
          [](const CExoString& text) {
            const std::string value = text.Text() ? text.Text() : "";
            return value.find('x') != std::string::npos ? std::vector<std::string>{value} : std::vector<std::string>{};
          },
          &finding);
    }
  }
  krfuzz::ReleaseBytes(gff);
  return 0;
}
