#pragma once
// Test environment for the base library: a fresh temporary folder that is the current directory while
// the test runs, and base services and a resource manager whose aliases point into it.
#include <memory>
#include <string>
#include <vector>

#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "plat/sys/directory.h"

namespace krtest {

// A new folder below the system's temporary folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& HostPath() const { return m_hostPath; }
  // Windows form, as the program names files ("Z:\tmp\...").
  const std::string& Path() const { return m_path; }
  // Creates a subfolder and returns its host path.
  std::string MakeSubfolder(const std::string& name) const;

 private:
  std::string m_hostPath;
  std::string m_path;
  std::unique_ptr<plat::sys::ScopedCurrentDirectory> m_restore;
};

// g_pExoBase and g_pExoResMan for one test; aliases are defined with AddFolderAlias.
class BaseServices {
 public:
  explicit BaseServices(const ScratchFolder& folder);
  ~BaseServices();
  BaseServices(const BaseServices&) = delete;
  BaseServices& operator=(const BaseServices&) = delete;

  // Defines ALIAS as the host folder (Windows form) and returns "ALIAS:".
  std::string AddFolderAlias(const std::string& alias, const std::string& hostFolder);
  // Defines the alias and registers it as a folder source of the resource manager.
  bool AddResourceFolder(const std::string& alias, const std::string& hostFolder);

  CExoBase& Base() { return *m_base; }
  CExoResMan& ResMan() { return *m_resMan; }

 private:
  std::unique_ptr<CExoBase> m_base;
  std::unique_ptr<CExoResMan> m_resMan;
};

// Reads a whole host file; empty when it cannot be read.
std::vector<uint8_t> ReadHostFile(const std::string& hostPath);

// Hands bytes already in memory to a GFF and runs its after-read hook, as the resource manager does
// after a read, without any file or resource source. The bytes stay owned here.
class GffFromBytes {
 public:
  explicit GffFromBytes(std::vector<uint8_t> bytes);
  // Views bytes that stay the caller's and must outlive this object; nothing is copied.
  GffFromBytes(const uint8_t* data, size_t size);
  ~GffFromBytes();
  GffFromBytes(const GffFromBytes&) = delete;
  GffFromBytes& operator=(const GffFromBytes&) = delete;

  CResGFF& Gff() { return m_gff; }
  bool Loaded() const { return m_loaded; }

 private:
  std::vector<uint8_t> m_bytes;  // declared before the GFF, so it outlives the view
  CResGFF m_gff;
  bool m_loaded = false;
};

}  // namespace krtest
