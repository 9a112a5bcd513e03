// The camera follow: swings the camera's object smoothly around a point
// above the followed object, with yaw, pitch and distance and their limits.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "veyra/scene/behaviour.h"
#include "veyra/scene/behaviour_internal.h"
#include "veyra/scene/gob.h"

using namespace behaviour_internal;

namespace {

// When the limits are crossed the low one wins: Clamp(5, 10, 3) gives 10. Commands set the limits
// one at a time, so that can happen.
float Clamp(float value, float low, float high) { return std::max(low, std::min(high, value)); }

}  // namespace

// The followed object must not be null, as its position is read here. The focus starts there
// without the offset, which Update then eases in.
CVeyBehaviorCameraFollow::CVeyBehaviorCameraFollow(Gob* camera, Gob* followed) {
    owner = camera;
    dependents.Add(new SafePointer<CVeyObject>(followed));
    target = followed;
    const Vector at = followed->GetPosition();
    focus[0] = at.x;
    focus[1] = at.y;
    focus[2] = at.z;
}

Vector CVeyBehaviorCameraFollow::GetTargetPosition() { return target ? target->GetPosition() : Vector(); }

int CVeyBehaviorCameraFollow::Command(const char* line) {
    if (IsCommand(line, "offset")) {
        float values[3];
        // All three numbers must parse, or the old offset stays whole; the command counts as
        // handled either way.
        if (std::sscanf(CommandValue(line, "offset"), "%f %f %f", &values[0], &values[1], &values[2]) == 3)
            std::copy(values, values + 3, offset);
        return 1;
    }
    struct Keyword {
        const char* word;
        float* field;
    };
    const Keyword keywords[] = {
        {"turn", &turn},         {"spring", &spring},         {"dist", &dist},
        {"yaw", &yaw},           {"pitch", &pitch},           {"tilt", &tilt},
        {"speed", &speed},       {"minyaw", &minyaw},         {"maxyaw", &maxyaw},
        {"minpitch", &minpitch}, {"maxpitch", &maxpitch},     {"mindist", &mindist},
        {"maxdist", &maxdist},   {"clampyaw", &clampyaw},     {"clamppitch", &clamppitch},
        {"clampdist", &clampdist}, {"nonFPSturn", &nonFPSturn}, {"nonFPStilt", &nonFPStilt},
    };
    for (const Keyword& keyword : keywords) {
        if (!IsCommand(line, keyword.word)) continue;
        // A value that doesn't parse leaves the field unchanged, yet still returns 1.
        std::sscanf(CommandValue(line, keyword.word), "%f", keyword.field);
        return 1;
    }
    return 0;
}

bool CVeyBehaviorCameraFollow::Update(float seconds) {
    Gob* const camera = owner;
    if (!CVeyBehavior::Update(seconds)) return false;
    if (!target) {
        // This detaches the running behaviour from its camera, so no member is touched afterwards.
        camera->SetBehaviour(nullptr);
        return true;
    }
    const float dt = seconds;
    // turn is a rate and nonFPSturn a finished step: a turn of 90 over 0.1 seconds adds 9 degrees,
    // whereas nonFPSturn is added whole. Both are then zeroed, so a command acts for one update
    // only.
    yaw = yaw + turn * dt + nonFPSturn;
    turn = 0.0f;
    nonFPSturn = 0.0f;
    if (clampyaw != 0.0f) yaw = Clamp(yaw, minyaw, maxyaw);
    pitch = pitch + tilt * dt + nonFPStilt;
    tilt = 0.0f;
    nonFPStilt = 0.0f;
    if (clamppitch != 0.0f) pitch = Clamp(pitch, minpitch, maxpitch);
    // Scaling keeps the distance from reaching zero or changing sign in ordinary use: speed 2 for
    // one second halves 10 to 5, and a negative speed moves away.
    dist = dist * std::pow(2.0f, -speed * dt / 2.0f);
    speed = 0.0f;
    if (clampdist != 0.0f) dist = Clamp(dist, mindist, maxdist);
    // The share of the remaining gap closed in this step; spring counts halvings per second.
    // Spring 2 over 0.5 seconds gives 0.5, and two half steps towards a fixed goal close as much
    // as one whole step.
    const float k = 1.0f - std::pow(0.5f, dt * spring);
    const Vector followed = target->GetPosition();
    const float wanted[3] = {followed.x + offset[0], followed.y + offset[1], followed.z + offset[2]};
    for (int i = 0; i < 3; ++i) focus[i] = wanted[i] * k + focus[i] * (1.0f - k);
    const Quaternion goal = EulerDegreesToQuaternion(yaw, pitch, 0.0f);
    const Quaternion q = Quaternion::Normalized(QuaternionSlerp(camera->GetOrientation(), goal, k));
    camera->SetOrientation(q);
    // The camera's +z axis in the world, taken from the unit quaternion. The camera looks along
    // -z, so placing it dist along this axis keeps the focus in the centre of view, even while the
    // turn is still easing.
    const Vector axis(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                      1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    camera->SetPosition(Vector(focus[0] + axis.x * dist, focus[1] + axis.y * dist, focus[2] + axis.z * dist));
    return true;
}
