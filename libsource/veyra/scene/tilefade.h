#pragma once

// The fade-geometry mode of tile meshes, one for every scene: 1 fades the
// tiles between a followed target and the camera, 2 never fades, 4 fades every
// tile mesh marked to fade.

struct PartTriMesh;

inline constexpr int kFadeFollow = 1;
inline constexpr int kFadeNever = 2;
inline constexpr int kFadeAll = 4;
extern int FadeGeometryMode;

// The "tilefade" value of the mesh's model node (the mesh's own copy without a node).
int NodeTileFade(const PartTriMesh* mesh);
