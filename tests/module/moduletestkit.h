// The module tests' fixture: the support fixture with the talk table installed for the
// editor's texts, the message queue collecting lines, and a settable wall clock.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "exobase/exostring.h"
#include "exobase/resgff.h"
#include "plat/rtl/strings.h"
#include "plat/sys/clock.h"
#include "services/messagequeue.h"
#include "support/modulefixture.h"

namespace krtest {

inline std::string TextOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// A wall clock fixed at the given UTC time.
class FixedClock : public plat::sys::ClockSource {
public:
    explicit FixedClock(int64_t unixSeconds) : wallNs_(unixSeconds * 1000000000ll) {}
    uint64_t MonotonicNs() override { return 1; }
    int64_t WallNs() override { return wallNs_; }
    void Set(int64_t unixSeconds) { wallNs_ = unixSeconds * 1000000000ll; }

private:
    int64_t wallNs_;
};

// 2026-03-01 12:00:00 UTC: 126 years after 1900, day 59 of the year.
inline constexpr int64_t kMarchFirst2026Noon = 1772366400;

class ModuleModelTest : public ModuleTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Lines posted to the message queue so far.
    std::string MessageLines() const;
    // Host path of a Windows path.
    static std::string Host(const std::string& path);
    static std::string ReadHost(const std::string& hostPath);
    // A GFF file below the temporary folder, read through the resource manager from a copy in
    // a folder of its own (so no resource object bound elsewhere is in the way).
    std::unique_ptr<CResGFF> LoadGff(const std::string& relativeFile, uint16_t type, const char* fileType);

    FixedClock clock{kMarchFirst2026Noon};
    plat::rtl::TStringList messages;
    TMessageQueue queue;
    int loadedCopies = 0;
};

}  // namespace krtest
