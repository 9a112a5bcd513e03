/*
 * Builds tileset texts from an ordered list of sections, each an ordered list of key and value
 * pairs. Section appends, Set and Remove edit what is there, and all three return the object so
 * that calls can be chained; Text then writes the list out in order and WriteInto saves it as a
 * file. Current and Older fill such a list from one shared tile table, and a test can alter the
 * result before writing it.
 */
#include "support/tilesettext.h"

#include <filesystem>
#include <fstream>

namespace krtest {

// Names are not checked for duplicates: a second call with the same name adds a second section,
// and Set and Remove will still reach the first one only.
TileSetText& TileSetText::Section(std::string name, std::vector<std::pair<std::string, std::string>> keys) {
    sections_.push_back({std::move(name), std::move(keys)});
    return *this;
}

// An existing key keeps its position and gets the new value, a new key goes to the end of its
// section, and an unknown section is appended with this single key.
TileSetText& TileSetText::Set(const std::string& section, const std::string& key, const std::string& value) {
    for (TileSetSection& candidate : sections_) {
        if (candidate.name != section) continue;
        for (auto& entry : candidate.keys)
            if (entry.first == key) {
                entry.second = value;
                return *this;
            }
        candidate.keys.emplace_back(key, value);
        return *this;
    }
    return Section(section, {{key, value}});
}

TileSetText& TileSetText::Remove(const std::string& section, const std::string& key) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (it->name != section) continue;
        if (key.empty()) {
            // Erasing invalidates the iterator, so the loop must be left at once.
            sections_.erase(it);
            return *this;
        }
        // Drops every entry with this key in the section; a key or section that does not exist
        // changes nothing.
        std::erase_if(it->keys, [&](const auto& entry) { return entry.first == key; });
        return *this;
    }
    return *this;
}

std::string TileSetText::Text(const std::string& lineEnd) const {
    std::string text;
    for (const TileSetSection& section : sections_) {
        text += "[" + section.name + "]" + lineEnd;
        // Each line, the last included, ends in lineEnd, and values are written without quoting or
        // escaping.
        for (const auto& [key, value] : section.keys) text += key + "=" + value + lineEnd;
    }
    return text;
}

void TileSetText::WriteInto(const std::string& hostFolder, const std::string& resRef, const std::string& lineEnd) const {
    // This overload throws when the folder cannot be created.
    std::filesystem::create_directories(hostFolder);
    // Binary mode keeps the platform from translating lineEnd.
    std::ofstream file(std::filesystem::path(hostFolder) / (resRef + ".set"), std::ios::binary);
    file << Text(lineEnd);
}

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// A tile's corner terrains (top-left, top-right, bottom-right, bottom-left), corner heights
// and edge crossers (top, right, bottom, left).
Keys TileKeys(const std::string& model, const char* const corners[4], const int heights[4], const char* const edges[4]) {
    // These names are matched by index with the corners, heights and edges arrays, so their order
    // must stay the same as in the tile table.
    static const char* const kCornerKeys[4] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft"};
    static const char* const kEdgeKeys[4] = {"Top", "Right", "Bottom", "Left"};
    Keys keys{{"Model", model}, {"WalkMesh", model + "_wk"}};
    for (int i = 0; i < 4; ++i) {
        keys.emplace_back(kCornerKeys[i], corners[i]);
        keys.emplace_back(std::string(kCornerKeys[i]) + "Height", std::to_string(heights[i]));
    }
    for (int i = 0; i < 4; ++i)
        if (edges[i][0] != '\0') keys.emplace_back(kEdgeKeys[i], edges[i]);
    return keys;
}

struct FixtureTile {
    const char* model;
    const char* corners[4];
    int heights[4];
    const char* edges[4];
};

// The position in this table is the tile number. Current writes all rows as TILE0 to TILE9 and
// refers to tiles 0, 5, 8 and 9 by number, and Older takes the first four rows, so inserting or
// reordering rows changes both fixtures.
constexpr FixtureTile kCurrentTiles[] = {
    {"tfix_g", {"Grass", "Grass", "Grass", "Grass"}, {0, 0, 0, 0}, {"", "", "", ""}},
    {"tfix_r1", {"Rock", "Grass", "Grass", "Grass"}, {0, 0, 0, 0}, {"", "", "", ""}},
    {"tfix_r2", {"Rock", "Rock", "Grass", "Grass"}, {0, 0, 0, 0}, {"", "", "", ""}},
    {"tfix_rd", {"Rock", "Grass", "Rock", "Grass"}, {0, 0, 0, 0}, {"", "", "", ""}},
    {"tfix_r3", {"Rock", "Rock", "Rock", "Grass"}, {0, 0, 0, 0}, {"", "", "", ""}},
    {"tfix_r", {"Rock", "Rock", "Rock", "Rock"}, {0, 0, 0, 0}, {"", "", "", ""}},
    {"tfix_road", {"Grass", "Grass", "Grass", "Grass"}, {0, 0, 0, 0}, {"Road", "", "Road", ""}},
    {"tfix_up", {"Rock", "Rock", "Rock", "Rock"}, {1, 1, 0, 0}, {"", "", "", ""}},
    {"tfix_p0", {"Grass", "Grass", "Grass", "Grass"}, {0, 0, 0, 0}, {"Road", "Road", "Road", "Road"}},
    {"tfix_p1", {"Rock", "Rock", "Rock", "Rock"}, {0, 0, 0, 0}, {"Road", "Road", "Road", "Road"}},
};

}  // namespace

TileSetText TileSetText::Current(const std::string& name) {
    TileSetText text;
    text.Section("GENERAL", {{"Name", name}, {"Type", "SET"}, {"Version", "V1.0"}, {"DisplayName", "-1"},
                             {"UnlocalizedName", "Fixture Hills"}, {"Transition", "2.5"}, {"Interior", "0"},
                             {"HasHeightTransition", "1"}, {"EnvMap", "tfix_env"}, {"Border", "Rock"},
                             {"Default", "Grass"}, {"Floor", "Grass"}, {"DefaultAreaProperties", "fixture_hills"}});
    text.Section("GRASS", {{"Grass", "1"}, {"Density", "0.5"}, {"Height", "1.25"}, {"AmbientRed", "0.1"},
                           {"AmbientGreen", "0.2"}, {"AmbientBlue", "0.3"}, {"DiffuseRed", "0.4"},
                           {"DiffuseGreen", "0.6"}, {"DiffuseBlue", "0.8"}});
    text.Section("TERRAIN TYPES", {{"Count", "2"}});
    text.Section("TERRAIN0", {{"Name", "Grass"}, {"StrRef", "90501"}});
    text.Section("TERRAIN1", {{"Name", "Rock"}, {"StrRef", "90502"}});
    text.Section("CROSSER TYPES", {{"Count", "1"}});
    text.Section("CROSSER0", {{"Name", "Road"}, {"StrRef", "90503"}});
    text.Section("PRIMARY RULES", {{"Count", "2"}});
    text.Section("PRIMARY RULE0", {{"Placed", "Rock"}, {"PlacedHeight", "0"}, {"Adjacent", "Grass"},
                                   {"AdjacentHeight", "0"}, {"Changed", "Rock"}, {"ChangedHeight", "0"}});
    text.Section("PRIMARY RULE1", {{"Placed", "Grass"}, {"PlacedHeight", "1"}, {"Adjacent", "Rock"},
                                   {"AdjacentHeight", "0"}, {"Changed", "Grass"}, {"ChangedHeight", "1"}});
    text.Section("SECONDARY RULES", {{"Count", "1"}});
    text.Section("SECONDARY RULE0", {{"Placed", "Grass"}, {"Adjacent", "Grass"}, {"AdjacentHeight", "1"},
                                     {"Changed", "Rock"}, {"ChangedHeight", "1"}});
    // The count follows the table, here 10, so the tiles of the group are included.
    text.Section("TILES", {{"Count", std::to_string(std::size(kCurrentTiles))}});
    for (size_t i = 0; i < std::size(kCurrentTiles); ++i) {
        const FixtureTile& tile = kCurrentTiles[i];
        text.Section("TILE" + std::to_string(i), TileKeys(tile.model, tile.corners, tile.heights, tile.edges));
    }
    // These edits must come after the loop. Run earlier, Set would create a TILE0 section of its
    // own, and the loop would then append a second one.
    text.Set("TILE0", "PathNode", "A").Set("TILE0", "Orientation", "90").Set("TILE0", "ImageMap2D", "mtfix_g");
    text.Set("TILE0", "MainLight1", "257").Set("TILE0", "SourceLight2", "3").Set("TILE0", "AnimLoop2", "1");
    text.Set("TILE5", "PathNode", "C").Set("TILE5", "VisibilityNode", "D").Set("TILE5", "VisibilityOrientation", "270");
    text.Section("TILE0DOOR0", {{"Type", "2"}, {"X", "5.0"}, {"Y", "0.5"}, {"Z", "0"}, {"Orientation", "180"}});
    // No door 1: door 2 is never read.
    text.Section("TILE0DOOR2", {{"Type", "3"}, {"X", "1"}});
    text.Section("TILE0SOUND0", {{"Type", "4"}, {"X", "2"}, {"Y", "3"}, {"Z", "1.5"}});
    text.Section("TILE0SOUND1", {{"Type", "5"}});
    // Type -1 stands between two ordinary sound sections, so section 3 shows whether a reader goes
    // on past it; the fixture is described as having sounds 0 and 1.
    text.Section("TILE0SOUND2", {{"Type", "-1"}});
    text.Section("TILE0SOUND3", {{"Type", "6"}});
    text.Section("GROUPS", {{"Count", "1"}});
    // Two columns by two rows make four cells: 0 and 1 name tiles 8 and 9, 2 is -1 for empty, and
    // 3 is left without a key.
    text.Section("GROUP0", {{"Name", "Pond"}, {"StrRef", "90504"}, {"Columns", "2"}, {"Rows", "2"},
                            {"Tile0", "8"}, {"Tile1", "9"}, {"Tile2", "-1"}});
    return text;
}

TileSetText TileSetText::Older(const std::string& name) {
    TileSetText text;
    text.Section("GENERAL", {{"Name", name}, {"Type", "SET"}, {"Version", "V1.0"}, {"Transition", "5"},
                             {"SelectorHeight", "3"}});
    // This layout numbers the names directly in one section, without a Count or a section per
    // terrain. Sand stands after "***" to show that the list ends there.
    text.Section("TERRAIN TYPES", {{"Terrain0", "Grass"}, {"Terrain1", "Rock"}, {"Terrain2", "***"}, {"Terrain3", "Sand"}});
    text.Section("CROSSER TYPES", {{"Crosser0", "Road"}});
    text.Section("TILES", {{"Count", "4"}});
    // The bound has to agree with the Count written above.
    for (size_t i = 0; i < 4; ++i) {
        const FixtureTile& tile = kCurrentTiles[i];
        std::string model = tile.model;
        // Swaps the four-character prefix, so tfix_r1 becomes told_r1 and its walk mesh
        // told_r1_wk. Every row used here must start with a prefix of that length.
        model.replace(0, 4, "told");
        text.Section("TILE" + std::to_string(i), TileKeys(model, tile.corners, tile.heights, tile.edges));
    }
    // The Z key is left out, unlike in the door of the current layout.
    text.Section("TILE1DOOR0", {{"Type", "1"}, {"X", "5"}, {"Y", "10"}, {"Orientation", "90"}});
    text.Section("TILE1SOUND0", {{"Type", "1"}});
    text.Section("PRIMARY RULES", {{"Count", "1"}});
    // The three height keys that the current layout has in its primary rules are absent here.
    text.Section("PRIMARY RULE0", {{"Placed", "Rock"}, {"Adjacent", "Grass"}, {"Changed", "Rock"}});
    return text;
}

}  // namespace krtest
