// Journal files: the input is read as the module journal "module.jrl" from the work folder,
// every category and entry is walked and copied, and the journal is written back.
#include <cstdint>

#include "fuzzsupport.h"
#include "plot/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;
  const std::string work = services.AddFolderAlias("WORKTEMP", "work");
  folder.Write("work/module.jrl", data, size);
  services.ResMan().AddResourceDirectory(CExoString(work.c_str()));

  TJournalFile journal;
  if (!journal.Load()) return 0;
  TJournalCategory copy;
  for (int32_t i = 0; i < journal.GetCategoryCount() && i < 4096; ++i) {
    const TJournalCategory* category = journal.GetCategory(i);
    for (int32_t j = 0; j < category->GetEntryCount() && j < 4096; ++j) {
      CExoString text;
      category->GetEntry(j)->Text.GetString(0, text, 0);
    }
    if (i < 8) copy.Assign(category);
  }
  copy.AddEntry();
  journal.Save();
  return 0;
}
