// The script editor's light reading of declarations: the input is a script and two scripts it
// may include ("inc_a" and "inc_b"), read in script mode and as an identifier specification.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "editor/scriptidentspec.h"
#include "fuzzsupport.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::Pieces pieces(data, size);
  const std::string script = pieces.Next();
  const std::string includeA = pieces.Next();
  const std::string includeB = pieces.Rest();
  TScriptDeclarationSources sources;
  sources.ReadScript = [&](const std::string& name, std::vector<std::string>& lines) {
    if (name == "inc_a") lines = Lines(includeA);
    else if (name == "inc_b") lines = Lines(includeB);
    else return false;
    return true;
  };
  size_t loops = 0;
  sources.ReportLoop = [&](const std::string&, const std::vector<std::string>&) { ++loops; };
  for (bool scriptMode : {true, false}) {
    TScriptIdentSpec set;
    ParseScriptIdentifiers(set, Lines(script), scriptMode, sources, "main");
    if (set.FunctionNames.size() != set.Descriptions.size() || set.ReturnTypes.size() != set.ParameterLists.size() ||
        set.ConstantNames.size() != set.ConstantDeclarations.size() ||
        set.VariableNames.size() != set.VariableDeclarations.size())
      __builtin_trap();
  }
  return 0;
}
