/*
 * Computes a wind vector for any world position. The global wind is scaled by noise blended from
 * two 16 by 16 tables, short-lived point sources are added, and the sum is turned by angles taken
 * from the same noise. Update drives the change over time: it moves the blend from the current
 * table to the next, swaps them when the period ends and drops expired sources. The sampling
 * methods only read this state, so they give steady results between updates.
 */
#include "veyra/scene/wind.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "plat/sys/random.h"
#include "veymath/quaternion.h"

WindManager::EmitterReachFn WindManager::EmitterReachHook = nullptr;

// Both tables are filled here because sampling reads both, even before the first Update.
WindManager::WindManager() {
    FillNoise(noiseTableA);
    FillNoise(noiseTableB);
}

WindManager::~WindManager() {
    ClearSafePointers();
}

void WindManager::SetPeriod(float seconds) {
    period = seconds;
}

void WindManager::SetGlobalWind(float x, float y, float z) {
    globalWind = Vector(x, y, z);
    // The hook is optional; when set, it is run for each registered emitter after the new wind is
    // stored.
    if (EmitterReachHook == nullptr) return;
    for (int i = 0; i < windUsers.Count(); ++i) EmitterReachHook(windUsers[i]);
}

void WindManager::SetVariation(float angleAboutZ, float angleAboutX) {
    variationAboutZ = angleAboutZ;
    variationAboutX = angleAboutX;
}

void WindManager::Update(float dt) {
    time += dt;
    if (time > period) {
        // The table blended towards becomes the current one, so the wind carries on from where it
        // was, and only the outgoing table is refilled. Time past the period is dropped: with a
        // period of 2, a time of 2.2 restarts at 0.
        std::swap(currentTable, nextTable);
        FillNoise(*nextTable);
        time = 0.0f;
    }
    // A period of 0 or less would make the blend 0/0; it stays at the current table.
    blend = period > 0.0f ? time / period : 0.0f;

    for (int i = 0; i < pointSources.Count();) {
        pointSources[i].lifetime -= dt;
        if (pointSources[i].lifetime < 0.0f)
            pointSources.RemoveAt(i);  // the next source moved into index i
        else
            ++i;
    }
}

void WindManager::FillNoise(WindNoiseTable& table) {
    for (auto& row : table) std::fill(std::begin(row), std::end(row), 0.0f);
    // Adds ever finer layers, with blocks of 16, 8, 4, 2 and 1 cells, each about half as strong as
    // the one before. The largest possible sum is (499 + 249 + 124 + 61 + 30) / 1000 = 0.963, so
    // noise stays below 1.
    for (int block = kWindNoiseSize; block >= 1; block /= 2) {
        const int modulus = 500 / (kWindNoiseSize / block);  // 500, 250, 125, 62, 31
        for (int rowStart = 0; rowStart < kWindNoiseSize; rowStart += block) {
            for (int columnStart = 0; columnStart < kWindNoiseSize; columnStart += block) {
                const double value = (plat::sys::CrtRand() % modulus) / 1000.0;
                for (int r = rowStart; r < rowStart + block; ++r)
                    for (int c = columnStart; c < columnStart + block; ++c)
                        table[r][c] = static_cast<float>(table[r][c] + value);
            }
        }
    }
}

int WindManager::Cell(float coordinate) {
    // Worked in floating point so that huge or non-finite coordinates cannot
    // overflow an integer conversion; within the integer range the result is
    // that of |4 * int(x)| % 16.
    const double scaled = std::fabs(4.0 * std::trunc(static_cast<double>(coordinate)));
    if (!std::isfinite(scaled)) return 0;
    return static_cast<int>(std::fmod(scaled, static_cast<double>(kWindNoiseSize)));
}

float WindManager::NoiseAt(int i, int j) const {
    return (1.0f - blend) * (*currentTable)[i][j] + blend * (*nextTable)[i][j];
}

Vector WindManager::Turn(const Vector& wind, float n, float nTransposed) const {
    // Maps noise to an angle in radians around zero: with a variation of 0.4, noise 0 gives -0.4,
    // 0.5 gives 0 and 0.75 gives 0.2.
    const float aboutZ = variationAboutZ != 0.0f ? variationAboutZ * (2.0f * n) - variationAboutZ : 0.0f;
    const float aboutX = variationAboutX != 0.0f ? variationAboutX * (2.0f * nTransposed) - variationAboutX : 0.0f;
    const Quaternion qx(std::cos(aboutX / 2.0f), std::sin(aboutX / 2.0f), 0.0f, 0.0f);
    const Quaternion qz(std::cos(aboutZ / 2.0f), 0.0f, 0.0f, std::sin(aboutZ / 2.0f));
    // The product turns the wind about x first and then about z; swapping the factors would change
    // the result.
    return Quaternion::Rotate(Quaternion::Multiply(qz, qx), wind);
}

Vector WindManager::Sample(float x, float y, float z, float factor) const {
    const int i = Cell(x);
    const int j = Cell(y);
    const float n = NoiseAt(i, j);
    const float nTransposed = NoiseAt(j, i);
    // The noise and the factor scale only the global wind. Point sources join at full strength but
    // are turned along with it.
    const Vector wind = globalWind * (n * factor) + SamplePointSources(x, y, z);
    return Turn(wind, n, nTransposed);
}

Vector WindManager::SampleGlobal(const Vector* position, float factor) const {
    const int i = Cell(position->x);
    const int j = Cell(position->y);
    const float n = NoiseAt(i, j);
    const float nTransposed = NoiseAt(j, i);
    return Turn(globalWind * (n * factor), n, nTransposed);
}

Vector WindManager::SamplePointSources(float x, float y, float z) const {
    Vector sum;
    const Vector at(x, y, z);
    for (const PointSourceWind& source : pointSources) {
        const Vector d = at - source.position;
        // Distance is the largest axis offset, so a source acts within a cube. With radius 10,
        // strength 5 and offset (4, 3, 0), r is 4 and the push is 3 along (0.8, 0.6, 0), that is
        // (2.4, 1.8, 0).
        const float r = std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
        // Also skips a source whose radius is zero or negative, which keeps the division below
        // from meeting a zero.
        if (!(r < source.radius)) continue;
        sum += d.Normalized() * ((source.radius - r) * source.strength / source.radius);
    }
    return sum;
}

Vector WindManager::SamplePointSourcesAt(const Vector* position) const {
    return SamplePointSources(position->x, position->y, position->z);
}

void WindManager::AddPointSource(float x, float y, float z, float radius, float lifetime, float strength) {
    PointSourceWind source;
    source.position = Vector(x, y, z);
    source.radius = radius;
    source.lifetime = lifetime;
    source.strength = strength;
    pointSources.Add(source);
}

void WindManager::RegisterEmitter(PartEmitter* emitter) {
    // The check keeps an emitter from being listed twice, which would run the hook twice for it
    // and leave one entry behind if Remove takes out a single match.
    if (windUsers.IndexOf(emitter) < 0) windUsers.Add(emitter);
}

void WindManager::UnregisterEmitter(PartEmitter* emitter) {
    windUsers.Remove(emitter);
}
