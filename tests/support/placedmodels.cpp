/*
 * Composes model text from nodes: the mesh and dummy builders each return one complete node, and
 * PlacedModelText puts the root and the joined nodes between the model's opening and closing
 * lines.
 */
#include "support/placedmodels.h"

#include <cstdio>

namespace krtest {
namespace {

std::string Number(float value) {
    char text[32];
    // Nine significant digits are enough to read any float back unchanged.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string Point(float x, float y, float z) { return "    " + Number(x) + " " + Number(y) + " " + Number(z) + "\n"; }

}  // namespace

std::string BoxMeshNode(const std::string& name, const std::string& parent, const Vector& low, const Vector& high,
                        const std::string& extra) {
    std::string text = "node trimesh " + name + "\n  parent " + parent + "\n" + extra + "  verts 8\n";
    // Corner 5 is bits 1 and 4: high x, low y, high z. The face lines below refer to corners by
    // this number, so the order must not change.
    for (int corner = 0; corner < 8; ++corner)
        text += Point((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y, (corner & 4) ? high.z : low.z);
    // Corner bits: 1 x, 2 y, 4 z; each side is two faces wound outwards.
    text += "  faces 12\n"
            "    0 2 3 1 0 0 0 1\n    0 3 1 1 0 0 0 1\n"
            "    4 5 7 2 0 0 0 1\n    4 7 6 2 0 0 0 1\n"
            "    0 1 5 4 0 0 0 1\n    0 5 4 4 0 0 0 1\n"
            "    2 6 7 8 0 0 0 1\n    2 7 3 8 0 0 0 1\n"
            "    0 4 6 16 0 0 0 1\n    0 6 2 16 0 0 0 1\n"
            "    1 3 7 32 0 0 0 1\n    1 7 5 32 0 0 0 1\n"
            "endnode\n";
    return text;
}

// The extra text is inserted as it stands, so its last line needs its own newline or "endnode"
// would run into it.
std::string DummyNode(const std::string& name, const std::string& parent, const std::string& extra) {
    return "node dummy " + name + "\n  parent " + parent + "\n" + extra + "endnode\n";
}

std::string PlacedModelText(const std::string& name, const std::string& body, const std::string& rootExtra) {
    // The root carries the model's name, so nodes in the body hang below it by naming the model as
    // their parent.
    return "newmodel " + name + "\nbeginmodelgeom " + name + "\n" + DummyNode(name, "NULL", rootExtra) + body +
           "endmodelgeom " + name + "\ndonemodel " + name + "\n";
}

}  // namespace krtest
