// The designer's spelling word list: the input is the list file in the user folder, read by the
// spell checker (a damaged list is moved aside), then one word added and written; the input is
// also checked as a text in the game's code page, with suggestions for what it finds.
//
// The checker opens a small dictionary of the target's own, in ISO-8859-1 so that every look-up
// and suggestion goes through the checker's conversions: the system's dictionary holds some
// eighty thousand words, over which each suggestion search costs the dictionary library tens of
// milliseconds, and the target would spend its time there instead of in the checker.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzsupport.h"
#include "services/spelling/spelling.h"

namespace {

// Words of the sample game's texts, with the affixes the look-up and suggestions try; "\xe9" and
// "\xdf" are the code page's e acute and sharp s.
const char kAffix[] =
  "SET ISO8859-1\n"
  "TRY esianrtolcdugmfphbyvkw\xe9\xdf\n"
  "REP 2\nREP f ph\nREP ph f\n"
  "SFX S Y 2\nSFX S 0 s [^sxzhy]\nSFX S y ies [^aeiou]y\n"
  "PFX U Y 1\nPFX U 0 un .\n";
const char kWords[] =
  "16\ngate/S\nwarden/S\nmorning/S\nsword/S\ndragon/S\ncaf\xe9/S\nstra\xdf" "e\nthe\nand\nof\n"
  "lock/SU\nphantom/S\nfamily\nkeep/S\nKorvessa\nhall/S\n";

spelling::TKRTSpelling& Speller() {
  static spelling::TKRTSpelling* speller = [] {
    krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
    folder.Write("dictionaries/en_US.aff", kAffix);
    folder.Write("dictionaries/en_US.dic", kWords);
    auto* made = new spelling::TKRTSpelling();  // lives until exit
    made->Open(0, {folder.HostPath() + "/dictionaries"});
    return made;
  }();
  return *speller;
}

}  // namespace

void krfuzz::SetUpTarget() { Speller(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  spelling::TKRTSpelling& speller = Speller();
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  folder.Remove("user/spellingwords.txt.bak");
  folder.Write("user/spellingwords.txt", data, size);
  speller.LoadWordList(folder.HostPath() + "/user/spellingwords.txt", [](const std::string&) {});
  speller.AddToWordList(u"Gatewarden");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int suggested = 0;
  for (const spelling::TextWord& word : speller.Misspelt(text))
    if (suggested++ < 4) (void)speller.Suggest(word.word);
  speller.IgnoreAll(u"mornnig");
  speller.ClearCheckLists();
  return 0;
}
