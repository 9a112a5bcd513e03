// The designer's spelling word list: the input is the list file in the user folder, read by the
// spell checker (a damaged list is moved aside), then one word added and written; the input is
// also checked as a text in the game's code page, with suggestions for what it finds.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzsupport.h"
#include "services/spelling/spelling.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  static spelling::TKRTSpelling* speller = [] {
    auto* made = new spelling::TKRTSpelling();
    made->Open(0);
    return made;
  }();
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  folder.Remove("user/spellingwords.txt.bak");
  folder.Write("user/spellingwords.txt", data, size);
  speller->LoadWordList(folder.HostPath() + "/user/spellingwords.txt", [](const std::string&) {});
  speller->AddToWordList(u"Gatewarden");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int suggested = 0;
  for (const spelling::TextWord& word : speller->Misspelt(text))
    if (suggested++ < 4) (void)speller->Suggest(word.word);
  speller->IgnoreAll(u"mornnig");
  speller->ClearCheckLists();
  return 0;
}
