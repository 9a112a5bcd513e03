// Conversation files: the input is read as a DLG of the work folder, every line is walked from
// the starting lines down (links resolved, never followed), and the conversation is written back.
#include <cstdint>
#include <vector>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;
  const std::string work = services.AddFolderAlias("WORKTEMP", "work");
  folder.Remove("work/fuzzin.bak");
  folder.Write("work/fuzzin.dlg", data, size);
  services.ResMan().AddResourceDirectory(CExoString(work.c_str()));
  SetConversationQuestionBox([](const char*, const char*, unsigned) { return 7; });

  TDataFile file;
  if (ReadConversationFile(&file, CExoString("fuzzin"), false) == kConversationReadFailed) return 0;
  std::vector<SyncStruct*> stack, children;
  file.GetChildren(nullptr, &stack);
  size_t visited = 0;
  while (!stack.empty() && visited < 200000) {
    SyncStruct* node = stack.back();
    stack.pop_back();
    ++visited;
    if (node->AsLink()) {
      file.ResolveLink(node);
      continue;
    }
    CountDialogueWords(node->Dialogue.get());
    children.clear();
    file.GetChildren(node, &children);
    stack.insert(stack.end(), children.begin(), children.end());
  }
  file.CountWords();
  WriteConversationFile(&file, CExoString("fuzzout"));
  return 0;
}
