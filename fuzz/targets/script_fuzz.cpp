// The script compiler end to end on script sources: a script and two includes it may name
// ("inc_a", "inc_b"), compiled against a fixed identifier specification into byte code or the
// listing, with or without debug information, as a normal or a condition script, into a folder of
// the scratch folder. One compiler serves every input, as one serves every compile of the editor;
// the identifier declarations themselves are fuzzed by the scriptspec target.
//
// Input: one byte of switches (1 listing, 2 no debug information, 4 condition script), then the
// pieces script, "inc_a" and, last, "inc_b".
#include <cstdint>
#include <string>

#include "compiler/scriptcompiler.h"
#include "fuzzsupport.h"

namespace {

const char kSpecification[] = R"(// Identifier specification of the fuzz target.
#define ENGINE_NUM_STRUCTURES 3
#define ENGINE_STRUCTURE_0 effect
#define ENGINE_STRUCTURE_1 location
#define ENGINE_STRUCTURE_2 talent

int TRUE = 1;
int FALSE = 0;
int NEG_FIVE = -5;
float PI_ISH = 3.25;
string GREETING = "hello";
vector UP = [0.0, 0.0, 1.0];

void Speak(string sText, float fDelay = 0.0);
int Roll(int nSides = 6, int nBonus = -1);
float Distance(object oA = OBJECT_SELF, object oB = OBJECT_INVALID);
object GetSelf();
string Name(object oTarget);
vector Position(object oTarget, vector vOffset = [0.0, 1.0, 0.0]);
effect MakeEffect(int nKind, string sTag = "");
location Where(object oTarget, talent tTalent);
void Defer(action aThing);
talent BestTalent(int nCategory = NEG_FIVE, float fScale = -1.5);
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > krfuzz::kMaxInputBytes) return 0;
  const uint8_t switches = data[0];
  krfuzz::Pieces pieces(data + 1, size - 1);
  const std::string script = pieces.Next();
  const std::string includeA = pieces.Next();
  const std::string includeB = pieces.Rest();
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;
  const std::string sources = services.AddFolderAlias("KRSOURCE", "source");
  services.AddFolderAlias("KROUTPUT", "output");
  folder.Write("source/fuzz.kss", script);
  folder.Write("source/inc_a.kss", includeA);
  folder.Write("source/inc_b.kss", includeB);
  folder.Write("source/krspec.kss", kSpecification);
  if (!services.ResMan().AddResourceDirectory(CExoString(sources.c_str()))) return 0;
  static CScriptCompiler* compiler = [] {
    auto* made = new CScriptCompiler();  // lives until exit
    made->SetIdentifierSpecification(CExoString("krspec"));
    made->SetOutputAlias(CExoString("KROUTPUT"));
    return made;
  }();
  compiler->SetTextOutput((switches & 1) != 0 ? 1 : 0);
  compiler->SetGenerateDebugInfo((switches & 2) != 0 ? 0 : 1);
  compiler->SetCompileConditional((switches & 4) != 0 ? 1 : 0);
  compiler->CompileFile(CExoString("fuzz"));
  compiler->GetLastErrorText();
  return 0;
}
