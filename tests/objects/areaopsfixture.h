// Tests of the area-wide instance operations and the updater: the placed-object fixture with a
// talk table holding the texts those operations show, sound blueprints and the ambient sound
// table written into the override folder.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "exobase/tlktable.h"
#include "support/placedfixture.h"

class TKRSoundInstance;

namespace krtest {

// The texts of the fixture's talk table, by StrRef.
const std::map<uint32_t, std::string>& AreaOpsTexts();
// The text of one of them ("" for a StrRef the table lacks).
std::string AreaOpsText(uint32_t strRef);

class AreaOpsTest : public PlacedObjectTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A sound blueprint (UTS) of that name playing one tone at that volume.
    void WriteSoundBlueprint(const std::string& name, uint8_t volume);
    // A placed sound made from the blueprint, without a scene, generated for `type`.
    static std::unique_ptr<TKRSoundInstance> PlacedSound(const std::string& name, uint8_t generatedType);

    std::unique_ptr<CTlkTable> talk;
};

}  // namespace krtest
