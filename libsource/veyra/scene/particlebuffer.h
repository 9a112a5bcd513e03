#pragma once

// The one vertex buffer every particle draw shares, for all emitters and
// scenes: made on first use, grown to twice the need when a draw needs more,
// never shrunk. Each draw rewrites its vertices from the buffer's start.

#include <cstddef>
#include <cstdint>

// The vertex of textured draws: texture coordinates, colour (red in the
// lowest byte), position.
struct ParticleVertex {
    float u = 0.0f;
    float v = 0.0f;
    uint32_t colour = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
static_assert(sizeof(ParticleVertex) == 24, "particle vertices are 24 bytes");

inline constexpr int kParticleBufferInitialBytes = 24000;
inline constexpr int kParticleBufferInitialVertices = 1000;

// Makes the buffer and grows it so that `quads` quads fit. False (and no
// change) when the grown size does not fit the render layer's sizes.
bool ReserveParticleQuads(size_t quads);
// The buffer's handle, -1 before first use.
int ParticleBufferHandle();
// The capacity counter, in vertices.
int ParticleBufferCapacity();
// Locks the buffer for writing; null without a buffer.
ParticleVertex* LockParticleBuffer();
// Uploads the vertices and draws `vertexCount` of them as quads.
void DrawParticleQuads(int vertexCount);
// Forgets the buffer (the pool it came from was reset); the next use makes one.
void ResetParticleBufferForTesting();

// Packs a colour of components in 0 .. 255 (red lowest); values outside saturate.
uint32_t PackParticleColour(float red, float green, float blue, float alpha);
