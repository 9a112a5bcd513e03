#pragma once

// Mesh post-processing: from a mesh's text data (its post-process record) to
// merged vertices, faces with planes and neighbours, 16-bit index buffers,
// per-channel vertex buffers, tangents, bounds and surface area. The node
// kinds' PostProcess callbacks run these steps in their own orders.

#include "veyra/model/modeldata.h"

// Merged vertices a mesh may hold (16-bit indices and count).
inline constexpr int kMaxMergedVertices = 32767;

void ComputeSmoothNormalsAndBounds(MdlNodeTriMesh* mesh);
void ComputeFaceNormalsAndAdjacency(MdlNodeTriMesh* mesh);
void BuildIndexBuffers(MdlNodeTriMesh* mesh);
void BuildVertexBuffers(MdlNodeTriMesh* mesh);
void ComputeTangents(MdlNodeTriMesh* mesh);
float ComputeSurfaceArea(MdlNodeTriMesh* mesh, const List<MaxFace>& faces);
// The skin's vertex merge: corners with equal data share one merged vertex
// wherever they stand, and the weight records follow the merged order.
void MergeSkinVertices(MdlNodeTriMesh* mesh);
// After the skin's merge: vertex count, faces with neighbours, index and
// vertex buffers, tangents and surface area.
void FinishSkinVertices(MdlNodeTriMesh* mesh);
// The corner (0 to 2) holding the vertex index, testing corner 2 first; -1 for none.
int FindVertexInFace(const MaxFace_PostProcess& face, int vertexIndex);
