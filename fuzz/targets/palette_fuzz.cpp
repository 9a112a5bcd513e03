// Palette files: the input is read as a standard and as a default custom item palette into a
// tree, every category is looked up, the empty ones are pruned, and the custom tree is written
// back into the work folder.
#include <cstdint>
#include <cstdlib>

#include "palette/paletteloader.h"
#include "fuzzmodal.h"
#include "fuzzsupport.h"
#include "plat/ui/forms.h"
#include "plat/ui/treeview.h"

namespace {

// The tree view needs the application object; one for the whole run, off screen.
void EnsureApplication() {
  static plat::ui::TApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz_palette";
    static char* argv[] = {name, nullptr};
    return new plat::ui::TApplication(argc, argv);
  }();
  (void)application;
}

// The tree the palettes are read into, one for the run: a widget made and destroyed for every
// input leaves the application's bookkeeping of it behind until an event loop runs, which the
// fuzzer takes for a leak and looks for with a scan of the whole heap after each input. The
// loader's Clear empties it at the end of each input.
plat::ui::TTreeView& Tree() {
  static plat::ui::TTreeView* tree = [] {
    EnsureApplication();
    return new plat::ui::TTreeView(nullptr);  // lives until exit
  }();
  return *tree;
}

}  // namespace

void krfuzz::SetUpTarget() { Tree(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  plat::ui::TTreeView& tree = Tree();
  krfuzz::AnswerBoxesOk();
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;
  const std::string work = services.AddFolderAlias("WORKTEMP", "work");
  folder.Write("work/itempalstd.itp", data, size);
  folder.Write("work/itempal.itp", data, size);
  folder.Remove("work/itempalcus.itp");
  services.ResMan().AddResourceDirectory(CExoString(work.c_str()));

  PaletteCategoryList categories;
  TKRPaletteLoader loader;
  loader.Init(&tree, &categories);
  for (int32_t index : {1, 10}) {
    loader.LoadPalette(index, nullptr, false, nullptr);
    for (int id = 0; id < 256; ++id) loader.FindCategoryNode(static_cast<uint8_t>(id));
    loader.PruneEmptyCategories();
  }
  loader.SaveCustomPalette(10, CExoString(folder.PathOf("work").c_str()), nullptr);
  loader.Clear();
  return 0;
}
