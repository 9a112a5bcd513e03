// Tileset texts for tests: sections of keys from a table, written in either layout with any
// line end, and fixture tilesets of both layouts.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace krtest {

struct TileSetSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
};

class TileSetText {
public:
    TileSetText() = default;
    explicit TileSetText(std::vector<TileSetSection> sections) : sections_(std::move(sections)) {}

    // Appends a section.
    TileSetText& Section(std::string name, std::vector<std::pair<std::string, std::string>> keys = {});
    // Sets a key of the first section of that name (added at the end when missing).
    TileSetText& Set(const std::string& section, const std::string& key, const std::string& value);
    // Removes a key, or with an empty key the whole section.
    TileSetText& Remove(const std::string& section, const std::string& key = {});

    std::string Text(const std::string& lineEnd = "\r\n") const;
    // Writes "<folder>/<resref>.set" (the folder is created).
    void WriteInto(const std::string& hostFolder, const std::string& resRef, const std::string& lineEnd = "\r\n") const;

    // The current layout: terrains Grass and Rock, crosser Road, eight tiles (0 all Grass with
    // doors 0 and 2 and sounds 0 and 1; 1 to 5 the Grass and Rock corner shapes; 6 Grass with
    // Road top and bottom; 7 Rock raised along the top), tiles 8 and 9 (Grass, then Rock, with
    // Road on every edge) in the 2 x 2 group "Pond" whose cell 2 is empty and cell 3 has no
    // key, primary and secondary rules.
    static TileSetText Current(const std::string& name = "tfix");
    // The older layout: terrains Grass, Rock ("***" after them, then an ignored Sand),
    // crosser Road, four tiles with a door on tile 1, a sound section that is not read.
    static TileSetText Older(const std::string& name = "toldfix");

private:
    std::vector<TileSetSection> sections_;
};

}  // namespace krtest
