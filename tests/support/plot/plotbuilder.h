#pragma once
// Plots built in memory: blueprints made without files, cast members, props and steps appended
// in order, and a plot with every step field set for the file tests.
#include <cstdint>
#include <memory>

#include "plot/plotsummary.h"

class TKRContainer;
class TKRCreatureTemplate;
class TKRDoorTemplate;
class TKRItemTemplate;
class TKRPlaceableTemplate;

namespace krtest {

// New blueprints (owned by the caller until a plot takes them) with a resref and a tag.
TKRCreatureTemplate* NewCreature(const char* resRef, const char* tag);
TKRDoorTemplate* NewDoor(const char* resRef, const char* tag, const char* keyName = "");
TKRPlaceableTemplate* NewPlaceable(const char* resRef, const char* tag, const char* keyName = "");
TKRItemTemplate* NewItem(const char* resRef, const char* tag);
// Puts an inventory entry naming the item blueprint into a creature's or placeable's inventory,
// at the next free column of the first row, without loading the blueprint.
void PutInventoryEntry(TKRContainer& inventory, const char* resRef);

class PlotBuilder {
public:
    PlotBuilder();
    TPlotSummary& Plot() { return *plot_; }
    std::unique_ptr<TPlotSummary> Take() { return std::move(plot_); }

    PlotBuilder& Id(int32_t id);
    // Appends a member of the role holding the blueprint; its CastID is its position.
    TPlotCastMember* Cast(int32_t type, TKRTemplate* blueprint);
    TPlotProp* Prop(TKRItemTemplate* item, bool copyBlueprint = true);
    // Appends a step spoken by (or completed at) the member, numbered by its position.
    TPlotNode* Node(TPlotCastMember* member, TPlotNode* prerequisite = nullptr);

private:
    std::unique_ptr<TPlotSummary> plot_;
};

// Plot 7 "The lost amulet": a creature giver, a door villain whose key is the second prop, a
// placeable extra, two props, and three steps with every field set (the second with an
// unlocker and every script text, the third needing the first and completing in conversation).
std::unique_ptr<TPlotSummary> FullPlot();

}  // namespace krtest
