// Plot files: the input is read as a module plot and as a plot template from the work folder
// (under libFuzzer as one of them), every step is asked what the plot pane and the generator ask,
// steps are moved, the plot is written back over its file, and the free plot ID and the plot
// names are read.
// Boxes (a blueprint's missing inventory item) are answered OK.
#include <cstdint>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "fuzzmodal.h"
#include "fuzzsupport.h"
#include "objects/itemtemplate.h"
#include "plot/plotfile.h"
#include "plot/plotsummary.h"

namespace {

void Walk(TPlotSummary& plot) {
  std::vector<TPlotNode*> found;
  for (int32_t i = 0; i < plot.GetNodeCount() && i < 4096; ++i) {
    const TPlotNode* node = plot.GetNode(i);
    node->JournalInConversation();
    node->CompletesOnAcquire();
    GetNodeNameText(node);
    if (node->CastMember) node->CastMember->GetTag();
  }
  for (int32_t i = 0; i < plot.GetPropCount() && i < 64; ++i) plot.FindNodesUsingItem(plot.GetPropTemplate(i), &found);
  for (int32_t i = 0; i < plot.GetCastCount() && i < 64; ++i)
    plot.FindNodesOfCastTemplate(plot.GetCastMember(i)->GetTemplate(), &found);
  for (int32_t i = 0; i < plot.GetResourceCount() && i < 4096; ++i) {
    int32_t type = 0;
    IsSafePlotResource(plot.GetResource(i, type), type);
  }
  for (int32_t i = 1; i < plot.GetNodeCount() && i < 64; ++i) plot.MoveNodeUp(i);
  plot.MoveNodeDown(0);
  plot.GetExtraCount();
  if (plot.GetPropCount() > 0) plot.ReplacePropItem(plot.GetPropTemplate(0), nullptr, true, false);
  if (plot.GetNodeCount() > 0) plot.DeleteNode(0);
  plot.SetVillainTemplate(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::AnswerBoxesOk();
  krfuzz::WorkInput input({"fuzz.ptm", "fuzz.ptt"});
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  // A plot read is written back over its own file: no file of the folder comes or goes between
  // inputs, so none needs removing and no rescan of the folder is owed, and the free plot ID is
  // looked for among this input's plots only.
  folder.Write("work/fuzz.ptm", data, size);
  folder.Write("work/fuzz.ptt", data, size);

  TPlotFile files;
  // Under libFuzzer the input is read as what its file type says ("PTT " a template, anything else
  // a module plot), so that every seed reaches its reader; the replays read it as both.
  const bool saysTemplate = size >= 4 && data[2] == 'T' && data[3] == ' ';
  for (bool isTemplate : {false, true}) {
    if (!krfuzz::g_everyCase && isTemplate != saysTemplate) continue;
    TPlotSummary plot;
    const bool read = isTemplate ? files.ReadPTT(&plot, CResRef("fuzz")) : files.ReadPTM(&plot, CResRef("fuzz"));
    files.ReadPlotName(CResRef("fuzz"), isTemplate);
    if (!read) continue;
    if (isTemplate) {
      files.WritePTT(&plot, CResRef("fuzz"));
    } else {
      files.WritePTM(&plot, CResRef("fuzz"));
    }
    Walk(plot);
  }
  files.GetFreePlotId();
  return 0;
}
