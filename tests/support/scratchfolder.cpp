/*
 * Provides the surroundings of base-library tests: a private folder, the two global services and
 * ways to feed them bytes. A ScratchFolder comes first, because BaseServices takes its
 * Windows-form path for the base library. Folders are then made visible to the library through
 * aliases held by that base. Tear-down runs in the opposite order, so the services go before the
 * folder they point into.
 */
#include "support/scratchfolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "exobase/exoaliaslist.h"
#include "support/scratchroot.h"
#include "plat/sys/paths.h"

namespace krtest {

// Chosen once, on the first call; a later change of TMPDIR has no effect in this process.
const std::string& ScratchRoot() {
  static const std::string root = [] {
    const char* base = std::getenv("TMPDIR");
    if (base && *base) return std::string(base);
    // Room for a few copies of the sample installation per running test, with eight at once.
    constexpr unsigned long long kNeeded = 1ull << 30;
    // f_bavail counts the blocks open to ordinary users, so the product is the usable space in
    // bytes; it has to reach 1 GiB (1 << 30).
    struct statvfs fs {};
    if (::access("/dev/shm", W_OK | X_OK) == 0 && ::statvfs("/dev/shm", &fs) == 0 &&
        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize >= kNeeded)
      return std::string("/dev/shm");
    return std::string("/tmp");
  }();
  return root;
}

namespace {

// "krtest-<pid>-XXXXXX" of a process that no longer runs.
bool LeftByEndedProcess(const std::string& name) {
  static const std::string prefix = "krtest-";
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  size_t end = prefix.size();
  while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
  // At most nine digits keep the number within a 32-bit pid_t. For "krtest-4711-ab12Cd" the digits
  // end at index 11, on the dash, and give 4711; "krtest-4711" has no dash and is left alone.
  if (end == prefix.size() || end >= name.size() || name[end] != '-' || end - prefix.size() > 9) return false;
  const pid_t pid = static_cast<pid_t>(std::stol(name.substr(prefix.size(), end - prefix.size())));
  if (pid <= 0 || pid == ::getpid()) return false;
  // Signal 0 sends nothing and only checks that the process exists. EPERM means it runs under
  // another user, so only ESRCH counts as ended.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string MakeScratchFolder() {
  const std::string& root = ScratchRoot();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!LeftByEndedProcess(name)) continue;
    // Another test process may be clearing the same folder, so a failed removal must not stop this
    // one.
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
  // mkdtemp replaces the X's in place, so it needs a writable string.
  std::string pattern = root + "/krtest-" + std::to_string(::getpid()) + "-XXXXXX";
  if (char* made = mkdtemp(pattern.data())) return made;
  return std::string();
}

ScratchFolder::ScratchFolder() {
  m_hostPath = MakeScratchFolder();
  m_path = plat::sys::FromHost(m_hostPath);
  m_restore = std::make_unique<plat::sys::ScopedCurrentDirectory>(m_path);
}

ScratchFolder::~ScratchFolder() {
  // Go back to the earlier directory first, so the process is not left standing in a deleted one.
  m_restore.reset();
  if (!m_hostPath.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_hostPath, ignored);
  }
}

std::string ScratchFolder::MakeSubfolder(const std::string& name) const {
  const std::string path = m_hostPath + "/" + name;
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
  return path;
}

// The base is installed before the resource manager is built, and the destructor reverses this, so
// the base is there for the manager's whole life.
BaseServices::BaseServices(const ScratchFolder& folder) {
  m_base = std::make_unique<CExoBase>(CExoString(folder.Path().c_str()));
  g_pExoBase = m_base.get();
  m_resMan = std::make_unique<CExoResMan>();
  g_pExoResMan = m_resMan.get();
}

BaseServices::~BaseServices() {
  m_resMan.reset();
  g_pExoResMan = nullptr;
  m_base.reset();
  g_pExoBase = nullptr;
}

std::string BaseServices::AddFolderAlias(const std::string& alias, const std::string& hostFolder) {
  m_base->Aliases->AddAlias(CExoString(alias.c_str()), CExoString(plat::sys::FromHost(hostFolder).c_str()));
  return alias + ":";
}

bool BaseServices::AddResourceFolder(const std::string& alias, const std::string& hostFolder) {
  const std::string name = AddFolderAlias(alias, hostFolder);
  // Registered by alias, such as "HD0:", not by path, so the alias has to be defined first.
  return m_resMan->AddResourceDirectory(CExoString(name.c_str()));
}

std::vector<uint8_t> ReadHostFile(const std::string& hostPath) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(hostPath.c_str(), "rb");
  if (!file) return bytes;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return bytes;
}

GffFromBytes::GffFromBytes(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {
  m_gff.m_pData = m_bytes.empty() ? nullptr : m_bytes.data();
  m_gff.m_nSize = static_cast<uint32_t>(m_bytes.size());
  m_loaded = m_gff.AfterRead();
}

GffFromBytes::GffFromBytes(const uint8_t* data, size_t size) {
  // The cast only fits the field's type; m_bytes stays empty in this form.
  m_gff.m_pData = const_cast<uint8_t*>(data);
  m_gff.m_nSize = static_cast<uint32_t>(size);
  m_loaded = m_gff.AfterRead();
}

GffFromBytes::~GffFromBytes() {
  // The bytes are ours, not the resource manager's: detach them before the resource frees its data.
  m_gff.BeforeFree();
  m_gff.m_pData = nullptr;
  m_gff.m_nSize = 0;
}

}  // namespace krtest
