// A module whose work folder holds blueprints of every kind, an area with its instance file,
// conversations, scripts with includes and plot files, beside a second folder standing for the
// game data, for the dependency collector and what drives it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/modulefixture.h"
#include "support/objectmodelfixture.h"

namespace krtest {

class DependencyModuleTest : public ModuleTest {
protected:
    // WORKTEMP and GAME (folder "game") as directory sources; a "portraits" table in the game.
    void SetUp() override;

    // A loose file in the work folder or the game folder; both rescanned.
    void WriteWork(const std::string& file, const std::string& bytes);
    void WriteGame(const std::string& file, const std::string& bytes);
    // A blueprint (or any GFF) in the folder of the alias ("WORKTEMP" or "GAME").
    void WriteGff(BlueprintBuilder& builder, const std::string& alias, const std::string& name, uint16_t type);
    void Rescan();

    // A list of one-field structs: every name under `field`.
    static void AddResRefList(BlueprintBuilder& builder, const char* list, const char* field,
                              const std::vector<std::string>& names, uint32_t structId = 0);
    // Host paths of the work folder and the game folder.
    std::string workFolder, gameFolder;
};

}  // namespace krtest
