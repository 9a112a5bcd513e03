/*
 * Gives area operation tests a talk table of known texts and helpers that make sound blueprints
 * and placed sounds. SetUp writes the text map to a talk file in the temporary folder, opens it
 * and points g_pTlkTable at it. Tests can take their expected strings from the same map through
 * AreaOpsText, so both sides agree.
 */
#include "areaopsfixture.h"

#include <string>

#include "objects/soundinstance.h"
#include "objects/soundtemplate.h"
#include "services/tlkstrings.h"
#include "support/tlkwriter.h"

namespace krtest {

// Built on the first call and kept until the program ends, so the returned reference stays valid
// between tests.
const std::map<uint32_t, std::string>& AreaOpsTexts() {
    static const std::map<uint32_t, std::string> texts = {
        {67, "Cancel"},
        {154, "Name"},
        {5197, "OK"},
        {7123, "Tag"},
        {7791, "Module Editor"},
        {53176, "Turning the placed objects"},
        {53301, "Updating instances"},
        {61627, "Select All"},
        {63391, "Question"},
        {63838, "Error"},
        {65992, "Select None"},
        {66902, "Keep the edited generated sounds?"},
        {67179, "Select Instances to Update"},
        {67185, "Tick the instances in %s."},
        {67189, "Update every area?"},
        {67191, "Update items in containers?"},
        {67194, "Choose the instances?"},
        {67196, "The instances have been updated."},
        {67197, "Updated in %s."},
        {67198, "Update Instances"},
        {67232, "The blueprint %s could not be found."},
    };
    return texts;
}

// An unknown number gives an empty string, and the lookup adds nothing to the shared map.
std::string AreaOpsText(uint32_t strRef) {
    const auto found = AreaOpsTexts().find(strRef);
    return found == AreaOpsTexts().end() ? std::string() : found->second;
}

void AreaOpsTest::SetUp() {
    PlacedObjectTest::SetUp();
    if (HasFatalFailure()) return;
    AddFolderAlias("AREAOPSTLK", "tlk");
    ASSERT_TRUE(WriteTlkPair(temp.HostPathOf("tlk"), "dialog", TlkFromTexts(AreaOpsTexts()), nullptr));
    talk = std::make_unique<CTlkTable>();
    ASSERT_TRUE(talk->OpenFile(CExoString("AREAOPSTLK:dialog")));
    g_pTlkTable = talk.get();
}

void AreaOpsTest::TearDown() {
    // The global is cleared before the table it points at is destroyed.
    g_pTlkTable = nullptr;
    talk.reset();
    PlacedObjectTest::TearDown();
}

void AreaOpsTest::WriteSoundBlueprint(const std::string& name, uint8_t volume) {
    BlueprintBuilder builder("UTS ");
    builder.String("Tag", name.c_str()).ResRef("TemplateResRef", name.c_str()).Byte("Volume", volume);
    WriteBlueprint(builder, name, 2035);
}

// The blueprint is loaded by name, so WriteSoundBlueprint has to come first. GeneratedType is set
// after construction, so the caller's value stands.
std::unique_ptr<TKRSoundInstance> AreaOpsTest::PlacedSound(const std::string& name, uint8_t generatedType) {
    TKRSoundTemplate blueprint;
    blueprint.Load(name.c_str(), -1);
    auto sound = std::make_unique<TKRSoundInstance>(nullptr, &blueprint);
    sound->GeneratedType = generatedType;
    return sound;
}

}  // namespace krtest
