// Talk tables: a masculine file and, when the input has a second piece, its feminine variant;
// every StrRef the headers allow is fetched in both genders, through the custom bit too, and
// through a localized string.
#include <algorithm>
#include <cstdint>
#include <string>

#include "exobase/exolocstring.h"
#include "exobase/tlktable.h"
#include "fuzzsupport.h"

namespace {

// Entries a header asks for, bounded by what a file of that size could hold (plus a few past it).
uint32_t HeaderEntries(const std::string& file) {
  if (file.size() < 16) return 2;
  const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(file[at])); };
  const uint32_t count = byte(12) | byte(13) << 8 | byte(14) << 16 | byte(15) << 24;
  const uint32_t possible = static_cast<uint32_t>(file.size() / 36) + 2;
  return std::min(count, possible) + 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::Pieces pieces(data, size);
  const std::string masculine = pieces.Next();
  const std::string feminine = pieces.Rest();
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  folder.Remove("tlk/dialogf.tlk");
  krfuzz::Services services;
  services.AddFolderAlias("TLKFUZZ", "tlk");
  folder.Write("tlk/dialog.tlk", masculine);
  if (!feminine.empty()) folder.Write("tlk/dialogf.tlk", feminine);
  folder.Write("tlk/custom.tlk", feminine.empty() ? masculine : feminine);

  CTlkTable table;
  if (!table.OpenFile(CExoString("TLKFUZZ:dialog"))) return 0;
  table.GetLanguageID();
  table.OpenCustomFile(CExoString("TLKFUZZ:custom"));
  const uint32_t entries = std::max(HeaderEntries(masculine), HeaderEntries(feminine));
  for (uint8_t gender = 0; gender < 2; ++gender) {
    table.CurrentGender = gender;
    for (uint32_t strRef = 0; strRef < entries; ++strRef) {
      TlkString_st result;
      table.Fetch(strRef, result);
      table.Fetch(strRef | CTlkTable::kCustomBit, result);
    }
  }
  CExoLocString text;
  text.StrRef = 0;
  CExoString shown;
  text.GetText(0, shown, 1, true);
  table.CloseCustomFile();
  return 0;
}
