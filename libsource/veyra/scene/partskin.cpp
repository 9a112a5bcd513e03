// Skin binding: bone names resolved to part numbers once per skin node, the
// bind pose kept in the node, and the bone slots of the vertex weights.

#include "veyra/model/modeldata.h"
#include "veyra/scene/part.h"

void PartSkin::Bind(Part* root) { Part::Bind(root); }

void MergeSkinVertices(MdlNodeTriMesh*) {}
