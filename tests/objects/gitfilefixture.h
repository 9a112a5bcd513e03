// Test fixture for area instance files: the resource manager of ResManTest with the work
// folder ("WORKTEMP", work/) registered as a resource directory, an area with one placed
// object of every kind, and readers of the written files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "objects/gitfile.h"
#include "situatedfixture.h"
#include "support/resmanfixture.h"

namespace krtest {

// One list of a written file: its element struct ids and the string field of each element.
struct ListDump {
    std::vector<uint32_t> structIds;
    std::vector<std::string> texts;
};
ListDump DumpList(CResGFF& gff, const char* label, const char* field);

class GitFileTest : public ResManTest {
protected:
    void SetUp() override;

    // Rescans the work folder after files were written into it.
    void Rescan();
    // Fills the file with one creature, door, encounter (four corners, two spawn points), placed item,
    // placeable, sound, store, trigger (four corners) and waypoint, each tagged "<KIND>_1" and
    // commented "<kind> note", a local variable and a few audio values.
    static void FillArea(TGITFile& file);
    // The path in the program's form of a file below work/.
    std::string WorkPath(const std::string& file) const;
    // Opens a written file of the work folder, or fails the test.
    std::unique_ptr<CResGFF> OpenWritten(const std::string& file, uint16_t type, const char* fileType);
};

}  // namespace krtest
