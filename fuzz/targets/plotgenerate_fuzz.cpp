// Plot generation over outside data: the input is read as the module's item-acquired script
// (its managed region found or made, lines added, the custom script parts parsed from it) and
// as a plot template, which is prepared and generated in template mode (nothing written) and
// then deleted with the acquire script bound. Boxes are answered OK.
#include <cstdint>
#include <string>

#include "fuzzmodal.h"
#include "fuzzsupport.h"
#include "plot/plotacquire.h"
#include "plot/plotfile.h"
#include "plot/plotscripts.h"
#include "plot/plotsummary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::AnswerBoxesOk();
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;
  const std::string work = services.AddFolderAlias("WORKTEMP", "work");
  folder.Write("work/fuzzacquire.kss", data, size);
  folder.Write("work/fuzz.ptt", data, size);
  services.ResMan().AddResourceDirectory(CExoString(work.c_str()));

  const std::string text(reinterpret_cast<const char*>(data), size);
  CExoString header, body;
  ParseCustomScriptParts(SplitScriptLines(text), header, body);
  SkipBlankAndComments(text);

  TPlotSummary acquire;
  acquire.SetPlotId(7);
  acquire.SetAcquireScript(CResRef("fuzzacquire"));
  acquire.PrepareAcquireScript();
  acquire.AddAcquireLine(CExoString("PWSetMinLocalIntAndJournalForItemAcquired(\"p007state\", \"\", 1, \"x\", 0);"));
  acquire.AddAcquireLine(CExoString("second();"));

  TPlotFile files;
  TPlotSummary plot;
  if (files.ReadPTT(&plot, CResRef("fuzz"))) {
    plot.SetPlotId(7);
    plot.SetAcquireScript(CResRef("fuzzacquire"));
    if (plot.Prewrite()) plot.Write(false);
    plot.SetAcquireScript(CResRef("fuzzacquire"));
    plot.DeletePlot();
  }
  return 0;
}
