// Memory after Close: opening the sample module and each of its areas and closing it again, ten
// times, leaves the editor's resident memory about where the second cycle left it; switching
// between the areas of the open module twenty times leaves it about where the second switch did.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "editortest.h"

#include <X11/keysym.h>  // the key names only (macros)

using namespace realinput;
using namespace std::chrono_literals;

namespace {

class Memory : public EditorTest {
protected:
    // The editor's resident memory in kilobytes; -1 when it cannot be read.
    long ResidentKb() {
        std::ifstream status("/proc/" + std::to_string(editor_->Pid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }
    // The contents rows between "Areas" and "Conversations" but the clearing's.
    std::vector<std::string> OtherAreas() {
        std::vector<std::string> areas;
        const std::string items = State().Get("items");
        bool within = false;
        size_t at = 0;
        while (at < items.size()) {
            size_t end = items.find(';', at);
            if (end == std::string::npos) end = items.size();
            const std::string row = items.substr(at, items.find('@', at) - at);
            if (row == "Areas") within = true;
            else if (row == "Conversations") within = false;
            else if (within && row != "Sample_Clearing") areas.push_back(row);
            at = end + 1;
        }
        return areas;
    }
    // Opens the area and waits until no box of the editor's is on the screen for a second.
    void OpenWhole(const std::string& area) {
        ASSERT_NO_FATAL_FAILURE(OpenArea(area));
        auto quietSince = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitFor([&] {
            const auto now = std::chrono::steady_clock::now();
            for (Window w : x->Stacking()) {
                if (w == main_ || x->Pid(w) != editor_->Pid()) continue;
                quietSince = now;
                // "The view shows another area. Open this one instead?"
                if (x->Title(w) == "Open Area" && x->ActiveWindow() == w) {
                    x->Key(XK_Return);
                    WaitFor([] { return false; }, 500ms);
                }
            }
            if (State().Get("modal") != "-") quietSince = now;
            return now - quietSince >= 1s;
        }, 60s)) << "the area " << area << " did not finish opening: " << Windows();
    }
    void CloseModule() {
        x->Key(XK_f, kAlt);
        x->Key(XK_c);
        ASSERT_TRUE(WaitFor([&] {
            return x->Title(main_).find("kr_sample") == std::string::npos && State().Get("view").empty();
        }, 30s)) << "the module did not close: " << x->Title(main_) << " " << Windows();
    }
    void ReopenModule() {
        x->Key(XK_o, kControl);
        x->Type("kr_sample");
        x->Key(XK_Return);
        OpenedModule("kr_sample");
    }
    // The resident memory from the second reading to the last stays within `boundKb`; the growth
    // is recorded beside the case.
    void ExpectLevelledOff(const std::vector<long>& resident, long boundKb, const char* over) {
        ASSERT_GT(resident[1], 0) << "the editor's memory could not be read";
        const long growth = resident.back() - resident[1];
        RecordProperty("resident_growth_kb", std::to_string(growth));
        EXPECT_LT(growth, boundKb) << "the resident memory grew by " << growth << " kB in " << over;
    }
};

TEST_F(Memory, ClosingTheModuleGivesBackWhatItsAreasHeld) {
    // A measurement, run when asked for (KR_PROBE_MEMORY=1); `make test` passes over it.
    if (std::getenv("KR_PROBE_MEMORY") == nullptr) GTEST_SKIP() << "set KR_PROBE_MEMORY=1 to measure";
    Start(true);
    std::vector<long> resident;
    for (int cycle = 0; cycle < 10; ++cycle) {
        if (cycle > 0) {
            ASSERT_NO_FATAL_FAILURE(ReopenModule());
        }
        ASSERT_NO_FATAL_FAILURE(OpenWhole("Sample_Clearing"));
        const std::vector<std::string> others = OtherAreas();
        ASSERT_FALSE(others.empty()) << "the contents list no other area: " << State().Get("items");
        for (const std::string& area : others) ASSERT_NO_FATAL_FAILURE(OpenWhole(area));
        ASSERT_NO_FATAL_FAILURE(CloseModule());
        WaitFor([] { return false; }, 2s);
        resident.push_back(ResidentKb());
        std::printf("resident after close %d: %ld kB\n", cycle + 1, resident.back());
        std::fflush(stdout);
    }
    // The first cycle fills what the editor keeps for the rest of its run (the game's tables, its
    // resource budget, Qt's caches); from the second on, a cycle that kept what it made would add
    // the more the bigger the module (as a closed module kept about 4 MB a cycle once).
    ExpectLevelledOff(resident, 12 * 1024, "eight cycles");
}

TEST_F(Memory, SwitchingAreasKeepsNothingOfTheAreaLeft) {
    // A measurement, run when asked for (KR_PROBE_MEMORY=1); `make test` passes over it.
    if (std::getenv("KR_PROBE_MEMORY") == nullptr) GTEST_SKIP() << "set KR_PROBE_MEMORY=1 to measure";
    Start(true);
    ASSERT_NO_FATAL_FAILURE(OpenWhole("Sample_Clearing"));
    std::vector<std::string> areas = OtherAreas();
    ASSERT_FALSE(areas.empty()) << "the contents list no other area: " << State().Get("items");
    areas.push_back("Sample_Clearing");
    std::vector<long> resident;
    for (int switches = 0; switches < 20; ++switches) {
        // Each switch to another area than the one shown, as the contents pane's double-click does.
        ASSERT_NO_FATAL_FAILURE(OpenWhole(areas[static_cast<size_t>(switches) % areas.size()]));
        resident.push_back(ResidentKb());
        std::printf("resident after switch %d: %ld kB\n", switches + 1, resident.back());
        std::fflush(stdout);
    }
    // The first switches fill what the editor keeps for its run (the models and textures every
    // area shares, within the resource budget); from the second on, a switch that kept what its
    // area made (its resources, its scene, its undo steps) would add with every switch.
    ExpectLevelledOff(resident, 6 * 1024, "eighteen switches");
}

}  // namespace
