#pragma once

// A scene's wind: a global wind vector scaled by a slowly drifting value noise
// over the ground plane and turned by two variation angles, plus short-lived
// point sources that push outward from a position. Emitters, dangly meshes and
// grass sample it; the scene advances it once per rendered frame.

#include "veylist/list.h"
#include "veylist/safepointer.h"
#include "veymath/vector.h"

struct PartEmitter;

// One pushing source; the default is all zeros.
struct PointSourceWind {
    Vector position;
    float radius = 0.0f;
    float lifetime = 0.0f;  // seconds left; below 0 the source is removed
    float strength = 0.0f;
};

inline constexpr int kWindNoiseSize = 16;
using WindNoiseTable = float[kWindNoiseSize][kWindNoiseSize];

// Entries of a noise table lie in 0 .. kWindNoiseMax (five random octaves).
inline constexpr float kWindNoiseMax = 0.963f;

class WindManager : public SafePointerList<WindManager> {
public:
    // Re-estimates an emitter's reach after the global wind changed; installed by
    // the emitter code, none installed does nothing.
    using EmitterReachFn = void (*)(PartEmitter* emitter);
    static EmitterReachFn EmitterReachHook;

    // Fills table A, then table B, from the process-wide generator.
    WindManager();
    ~WindManager();
    WindManager(const WindManager&) = delete;
    WindManager& operator=(const WindManager&) = delete;

    void SetPeriod(float seconds);
    // Stores the wind, then lets every wind user re-estimate its reach.
    void SetGlobalWind(float x, float y, float z);
    // Angle amplitudes in radians.
    void SetVariation(float angleAboutZ, float angleAboutX);
    // Advances the table blend by dt seconds and ages the point sources.
    void Update(float dt);

    Vector Sample(float x, float y, float z, float factor) const;
    // Sample without point sources; only the position's x and y are read.
    Vector SampleGlobal(const Vector* position, float factor) const;
    Vector SamplePointSources(float x, float y, float z) const;
    Vector SamplePointSourcesAt(const Vector* position) const;

    void AddPointSource(float x, float y, float z, float radius, float lifetime, float strength);
    // Appends unless present.
    void RegisterEmitter(PartEmitter* emitter);
    // Removes the last occurrence; one not registered changes nothing.
    void UnregisterEmitter(PartEmitter* emitter);

    // Zeroes the table, then adds one draw per block for blocks of 16, 8, 4, 2
    // and 1 entries a side, row blocks outer.
    static void FillNoise(WindNoiseTable& table);
    // The table cell of a world coordinate: |4 trunc(x)| modulo 16.
    static int Cell(float coordinate);

    List<PointSourceWind> pointSources;
    Vector globalWind;
    WindNoiseTable noiseTableA;
    WindNoiseTable noiseTableB;
    WindNoiseTable* currentTable = &noiseTableA;  // weight 1 - blend
    WindNoiseTable* nextTable = &noiseTableB;     // weight blend
    // The default amplitude is 130 radians (not degrees): any horizontal direction.
    float variationAboutZ = 130.0f;
    float variationAboutX = 0.0f;
    float blend = 0.0f;   // 0..1 between the current and the next table
    float time = 0.0f;    // seconds since the last table swap
    float period = 0.5f;  // seconds per table swap
    List<PartEmitter*> windUsers;  // not owned; emitters unregister themselves

private:
    // Blended noise at the cell pair; transposed reads [j][i].
    float NoiseAt(int i, int j) const;
    Vector Turn(const Vector& wind, float n, float nTransposed) const;
};
