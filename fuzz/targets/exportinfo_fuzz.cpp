// The export information of erf packages: the input is read as "ExportInfo.gff" from a folder of
// the resource manager, its lists are copied out and merged, and it is written back.
#include <cstdint>

#include "fuzzsupport.h"
#include "module/moduleimportexportinfofile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;
  const std::string source = services.AddFolderAlias("EXPORT", "export");
  folder.Write("export/ExportInfo.gff", data, size);
  services.ResMan().AddResourceDirectory(CExoString(source.c_str()));

  TModuleImportExportInfoFile info;
  if (!info.Read(CExoString("ExportInfo"))) return 0;
  info.IsGameVersionSufficient();
  info.AreExpansionsInstalled();
  plat::rtl::TStringList top, dependencies, missing;
  info.GetLists(&top, &dependencies, &missing);
  info.SetLists(top, dependencies, true, missing);
  info.Write(CExoString(folder.PathOf("export/ExportInfo.gff").c_str()));
  services.ResMan().RemoveResourceDirectory(CExoString(source.c_str()));
  return 0;
}
