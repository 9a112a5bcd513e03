// Erf packages and module files as the export and import read them: the input is read whole by
// the package reader and every resource is extracted into a folder, where no name may leave it.
// The check that opening a module makes first reads it too.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzzsupport.h"
#include "module/erffile.h"
#include "module/module.h"
#include "plat/rtl/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;
  std::error_code ignored;
  std::filesystem::remove_all(folder.HostPath() + "/extract", ignored);
  services.AddFolderAlias("EXTRACT", "extract");
  folder.Write("package.erf", data, size);
  const std::string package = folder.PathOf("package.erf");
  try {
    plat::rtl::TFileStream stream(package, plat::rtl::fmOpenRead);
    CheckModuleFile(stream);
    TERFFile erf;
    if (erf.Read(stream)) {
      uint32_t count = 0;
      erf.ReadHeader(stream, count);
    }
  } catch (const std::exception&) {
  }
  try {
    TERFFile::ExtractToDirectory(CExoString(package.c_str()), CExoString(folder.PathOf("extract").c_str()));
  } catch (const std::exception&) {
  }
  return 0;
}
