/*
 * Writes tile models as model text by joining node blocks. TileModelText picks the blocks its
 * options ask for, has the square, light and dummy helpers format them, and wraps the result in
 * the model header and footer. Parts are named by adding suffixes to the model name, and the
 * helpers can also produce blocks for the extraNodes option.
 */
#include "support/tilemodels.h"

#include <cstdio>

namespace krtest {
namespace {

std::string Number(float value) {
    char text[32];
    // %g drops trailing zeros and keeps six significant digits, so 5.0f becomes "5" and 2.5f
    // becomes "2.5".
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

std::string Triple(float x, float y, float z) { return Number(x) + " " + Number(y) + " " + Number(z); }

}  // namespace

std::string TileSquareNode(const std::string& kind, const std::string& name, const std::string& parent, float x0,
                           float y0, float x1, float y1, float z, int surface, const std::string& extra) {
    const std::string s = std::to_string(surface);
    // With x0 < x1 and y0 < y1 the corners run counterclockwise seen from above, which makes both
    // faces look towards +z. Faces 0 1 2 and 0 2 3 share the diagonal from corner 0 to corner 2.
    std::string text = "node " + kind + " " + name + "\n  parent " + parent + "\n  verts 4\n    " +
                       Triple(x0, y0, z) + "\n    " + Triple(x1, y0, z) + "\n    " + Triple(x1, y1, z) +
                       "\n    " + Triple(x0, y1, z) +
                       "\n  tverts 4\n    0 0 0\n    1 0 0\n    1 1 0\n    0 1 0\n"
                       "  faces 2\n    0 1 2 1 0 1 2 " + s + "\n    0 2 3 1 0 2 3 " + s + "\n";
    if (kind == "aabb") {
        // One inner box over two leaves, one a face.
        const std::string box = Triple(x0, y0, z) + " " + Triple(x1, y1, z);
        // The -1 marks the inner box, while 0 and 1 are the face numbers of the leaves. Both
        // leaves reuse the full square, which encloses either triangle, and the box is flat
        // because all corners share z.
        text += "  aabb " + box + " -1\n    " + box + " 0\n    " + box + " 1\n";
    }
    return text + extra + "endnode\n";
}

std::string TileLightNode(const std::string& name, const std::string& parent, float x, float y, float z,
                          float radius) {
    return "node light " + name + "\n  parent " + parent + "\n  position " + Triple(x, y, z) +
           "\n  radius " + Number(radius) + "\n  color 1 1 1\n  isdynamic 0\n  affectdynamic 0\nendnode\n";
}

std::string TileDummyNode(const std::string& name, const std::string& parent, float x, float y, float z) {
    return "node dummy " + name + "\n  parent " + parent + "\n  position " + Triple(x, y, z) + "\nendnode\n";
}

std::string TileModelText(const std::string& name, const TileModelOptions& o) {
    const float h = o.half;
    std::string body;
    if (o.floor) {
        const std::string texture = o.texture.empty() ? name + "_floor" : o.texture;
        // The floor has a fixed surface of 1; o.surface applies to the walk mesh alone.
        body += TileSquareNode("trimesh", name + "_floor", name, -h, -h, h, h, o.height, 1, "  bitmap " + texture + "\n");
    }
    if (o.walkMesh) body += TileSquareNode("aabb", name + "_walk", name, -h, -h, h, h, o.height, o.surface);
    if (o.mainLights) {
        body += TileLightNode(name + "ml1", name, 0.0f, 0.0f, o.height + 5.0f, 10.0f);
        body += TileLightNode(name + "ml2", name, 1.0f, 1.0f, o.height + 3.0f, 5.0f);
    }
    if (o.sourceMarkers) {
        // With half = 5 the two markers stand at x = -2.5 and x = 2.5.
        body += TileDummyNode(name + "sl1", name, -h / 2, 0.0f, o.height + 1.0f);
        body += TileDummyNode(name + "sl2", name, h / 2, 0.0f, o.height + 1.0f);
    }
    if (o.animated) {
        // The dummy carries o.height, and the mesh parented to it uses a fixed z of 1.
        body += TileDummyNode(name + "a", name, 0.0f, 0.0f, o.height);
        body += TileSquareNode("animmesh", name + "a_wave", name + "a", -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1,
                               "  bitmap " + name + "_wave\n");
    }
    if (o.fadeMesh != 0)
        body += TileSquareNode("trimesh", name + "_fade", name, -h, -h, h, h, o.height + 4.0f, 1,
                               "  bitmap " + name + "_roof\n  tilefade " + std::to_string(o.fadeMesh) + "\n");
    body += o.extraNodes;
    // Extra nodes must fall before "endmodelgeom", and the tail between that line and "donemodel".
    return "newmodel " + name + "\nsetsupermodel " + name + " NULL\nclassification tile\nbeginmodelgeom " + name +
           "\nnode dummy " + name + "\n  parent NULL\nendnode\n" + body + "endmodelgeom " + name + "\n" + o.tail +
           "donemodel " + name + "\n";
}

}  // namespace krtest
