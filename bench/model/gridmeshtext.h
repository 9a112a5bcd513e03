// Text of a generated grid mesh node for the model benchmarks.
#pragma once

#include <string>

namespace modelbench {

// A `grid` × `grid` field of quads as one mesh node of the given kind under `parent`,
// one smoothing group; heights vary with `seed`.
inline std::string GridMeshNode(const std::string& kind, const std::string& name, const std::string& parent,
                                int grid, int seed) {
    const int side = grid + 1;
    std::string text = "node " + kind + " " + name + "\n  parent " + parent + "\n  bitmap kr_swatch\n";
    text += "  verts " + std::to_string(side * side) + "\n";
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            text += "    " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string((x * y + seed) % 3) + "\n";
    text += "  tverts " + std::to_string(side * side) + "\n";
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            text += "    " + std::to_string(x / double(grid)) + " " + std::to_string(y / double(grid)) + " 0\n";
    text += "  faces " + std::to_string(2 * grid * grid) + "\n";
    for (int y = 0; y < grid; ++y) {
        for (int x = 0; x < grid; ++x) {
            const int a = y * side + x, b = a + 1, c = a + side + 1, d = a + side;
            const std::string v1 = std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
            const std::string v2 = std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d);
            text += "    " + v1 + " 1 " + v1 + " 1\n    " + v2 + " 1 " + v2 + " 1\n";
        }
    }
    return text + "endnode\n";
}

}  // namespace modelbench
