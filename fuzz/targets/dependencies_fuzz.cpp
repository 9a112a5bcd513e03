// The dependency collector: the input's pieces become two module scripts (whose include lines
// name each other, a third piece and any name they like) and a conversation and an item
// generator of the work folder; each is collected (under libFuzzer one a input), the include
// scanner also run on the raw lines. Boxes (a conversation's newer backup, a blueprint's missing
// item) are answered OK.
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "verify/objectdependencies.h"
#include "fuzzmodal.h"
#include "fuzzsupport.h"
#include "plat/rtl/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::AnswerBoxesOk();
  krfuzz::WorkInput input({"fz_first.kss", "fz_second.kss", "fz_talk.dlg", "fz_gen.utg"});
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Pieces pieces(data, size);
  const std::string first = pieces.Next();
  const std::string second = pieces.Next();
  const std::string rest = pieces.Rest();
  folder.Write("work/fz_first.kss", reinterpret_cast<const uint8_t*>(first.data()), first.size());
  folder.Write("work/fz_second.kss", reinterpret_cast<const uint8_t*>(second.data()), second.size());
  folder.Write("work/fz_talk.dlg", reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
  folder.Write("work/fz_gen.utg", reinterpret_cast<const uint8_t*>(rest.data()), rest.size());

  plat::rtl::TStringList found;
  TMissingList missing;
  const std::pair<const char*, uint16_t> resources[] = {
      {"fz_first", 2009}, {"fz_second", 2009}, {"fz_talk", 2029}, {"fz_gen", 2055}, {"fz_gen", 2025}};
  // Under libFuzzer one resource is collected a input, since each collection rescans the work
  // folder: the conversation, the generator or the item when the last piece's file type says it is
  // one, else one of the scripts by the input's length. The replays collect all five.
  size_t picked = size % 2;
  if (rest.starts_with("DLG ")) {
    picked = 2;
  } else if (rest.starts_with("UTG ")) {
    picked = 3;
  } else if (rest.starts_with("UTI ")) {
    picked = 4;
  }
  for (size_t index = 0; index < std::size(resources); ++index) {
    if (!krfuzz::g_everyCase && index != picked) continue;
    const auto& [name, type] = resources[index];
    TKRObjectDependencies collector;
    collector.Collect(CResRef(name), type, &missing, &found);
    collector.AddBlueprint(CExoString(name), type);
    collector.SetOutputLists(nullptr, nullptr);
  }
  TKRObjectDependencies scanner;
  scanner.SetOutputLists(&found, &missing);
  std::vector<std::string> lines;
  std::string line;
  for (char c : first) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  scanner.AddIncludes(lines);
  scanner.SetOutputLists(nullptr, nullptr);
  DeleteListItems(&missing);
  return 0;
}
