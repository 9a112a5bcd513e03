/*
 * Turns a controller's stored keys into a value at a given time and blends that value into a
 * part's field. The three Evaluate functions first check the value count and the key range, then
 * find the interval around the time, then read or interpolate the rows on either side of it. That
 * order matters, because the lookup and the row access do no bounds checks of their own. Times
 * before the first key or past the last hold the end value. ApplyController sits on top: it picks
 * the evaluator that fits the field and writes the blend only once evaluation has succeeded.
 */
#include <cstdint>

#include "veyra/scene/animation.h"
#include "veyra/scene/keyeval_internal.h"
#include "veyra/scene/part.h"

namespace {

bool IsBezier(const NewController& controller) { return (controller.columns & kBezierColumnsBit) != 0; }

// Floats between one key's values and the next: a Bezier key holds value,
// in-tangent and out-tangent.
int RowWidth(const NewController& controller) {
    // Three values a key take 3 floats when linear and 9 when Bezier.
    return ControllerValueCount(controller) * (IsBezier(controller) ? 3 : 1);
}

// The cast makes the row offset a 64-bit product, so a large key index cannot overflow int. With
// dataIndex 20 and rows of 9 floats, key 2 starts at float 38.
const float* KeyValues(const NewController& controller, const MdlNode* node, int key) {
    return node->controllerData.items + controller.dataIndex + static_cast<int64_t>(key) * RowWidth(controller);
}

// Value, Bezier or linear, of `count` floats at the interval.
void Interpolate(const NewController& controller, const MdlNode* node, const KeyInterval& at, int count,
                 float* out) {
    // Outside the keys the end row is held, which also keeps key - 1 valid below. A controller
    // with one row ends here for whatever time is asked.
    if (at.key == 0 || at.key >= controller.rowCount) {
        const float* value = KeyValues(controller, node, at.key == 0 ? 0 : controller.rowCount - 1);
        for (int i = 0; i < count; ++i) out[i] = value[i];
        return;
    }
    const float f = at.fraction;
    const float* before = KeyValues(controller, node, at.key - 1);
    const float* after = KeyValues(controller, node, at.key);
    if (!IsBezier(controller)) {
        for (int i = 0; i < count; ++i) out[i] = before[i] + (after[i] - before[i]) * f;
        return;
    }
    // c is the distance between the three blocks of a Bezier row: in-tangents start at c,
    // out-tangents at 2 * c. With three values, the second one has its in-tangent at index 4 and
    // its out-tangent at 7.
    const int c = ControllerValueCount(controller);
    for (int i = 0; i < count; ++i) {
        // de Casteljau over P, P + Pout, Q + Qin, Q.
        const float p0 = before[i];
        // Tangents are stored as offsets from their key's value, hence the additions. With zero
        // tangents, values 0 and 1 and f = 0.25 the result is 0.15625, an ease in and out rather
        // than a straight line.
        const float p1 = before[i] + before[2 * c + i];
        const float p2 = after[i] + after[c + i];
        const float p3 = after[i];
        const float a = p0 + (p1 - p0) * f;
        const float b = p1 + (p2 - p1) * f;
        const float d = p2 + (p3 - p2) * f;
        const float e = a + (b - a) * f;
        const float g = b + (d - b) * f;
        out[i] = e + (g - e) * f;
    }
}

}  // namespace

bool ControllerKeysInRange(const NewController& controller, const MdlNode* node) {
    // Zero rows must fail here, since the evaluators fall back to row rowCount - 1.
    if (node == nullptr || controller.rowCount == 0 || ControllerValueCount(controller) == 0) return false;
    const int64_t available = node->controllerData.count;
    // Both ends are one past the last float used, so an end equal to the count still fits. Four
    // linear keys of three values with times at 0 and values at 4 end at 4 and 16, and need 16
    // floats. The sums are 64-bit so that large indices cannot wrap into range.
    const int64_t timesEnd = static_cast<int64_t>(controller.timeIndex) + controller.rowCount;
    const int64_t valuesEnd =
        static_cast<int64_t>(controller.dataIndex) + static_cast<int64_t>(controller.rowCount) * RowWidth(controller);
    return timesEnd <= available && valuesEnd <= available;
}

float ControllerKeyTime(const NewController& controller, const MdlNode* node, int key) {
    return node->controllerData.items[controller.timeIndex + key];
}

// Scans from the first key, so the times must ascend. Times 0, 1, 3 and time 2 give key 2 with
// fraction 0.5; time 5 gives key 3, the row count, with the fraction left at 1.
KeyInterval FindKeyInterval(const NewController& controller, float time, const MdlNode* node) {
    KeyInterval at;
    const int rows = controller.rowCount;
    while (at.key < rows && ControllerKeyTime(controller, node, at.key) < time) ++at.key;
    if (at.key > 0 && at.key < rows) {
        const float start = ControllerKeyTime(controller, node, at.key - 1);
        const float span = ControllerKeyTime(controller, node, at.key) - start;
        if (span > 0.0f) at.fraction = (time - start) / span;
    }
    return at;
}

int EvaluateScalarController(const NewController& controller, float time, const MdlNode* node, float* out) {
    if (ControllerValueCount(controller) != 1 || !ControllerKeysInRange(controller, node)) return 0;
    Interpolate(controller, node, FindKeyInterval(controller, time, node), 1, out);
    return 1;
}

int EvaluateVectorController(const NewController& controller, float time, const MdlNode* node, Vector* out) {
    if (ControllerValueCount(controller) != 3 || !ControllerKeysInRange(controller, node)) return 0;
    float value[3];
    Interpolate(controller, node, FindKeyInterval(controller, time, node), 3, value);
    // Other three-value controllers keep their stored numbers.
    const float scale = controller.type == kControllerPosition ? CurrentAnimationScale : 1.0f;
    *out = Vector(value[0] * scale, value[1] * scale, value[2] * scale);
    return 1;
}

int EvaluateQuaternionController(const NewController& controller, float time, const MdlNode* node, Quaternion* out) {
    if (ControllerValueCount(controller) != 4 || !ControllerKeysInRange(controller, node)) return 0;
    // Bezier rows are stepped over at their full width; only the value is read.
    const KeyInterval at = FindKeyInterval(controller, time, node);
    // Reorders a stored (x, y, z, w) row for the constructor, which takes w first.
    auto key = [&](int k) {
        const float* v = KeyValues(controller, node, k);
        return Quaternion(v[3], v[0], v[1], v[2]);
    };
    // The ends are held as in Interpolate; without this test key 0 would read the row before the
    // first.
    if (at.key == 0)
        *out = key(0);
    else if (at.key >= controller.rowCount)
        *out = key(controller.rowCount - 1);
    else
        *out = QuaternionSlerp(key(at.key - 1), key(at.key), at.fraction);
    return 1;
}

void ApplyController(const NewController& controller, Part* part, MdlNode* node, float, float toTime, float weight) {
    const int count = ControllerValueCount(controller);
    const ControllerField field = part->FindControllerField(controller.type, count);
    // The field must take exactly as many values as a key carries, otherwise the writes below
    // would not match its size.
    if (!field || field.count != count) return;
    if (field.byteValue != nullptr) {
        float value = 0.0f;
        if (EvaluateScalarController(controller, toTime, node, &value) == 0) return;
        const float current = *field.byteValue;
        float blended = weight >= 1.0f ? value : current + (value - current) * weight;
        // The clamp has to come before the cast, because converting a float outside the byte's
        // range is undefined. The cast then drops the fraction: 12.9 is stored as 12.
        if (!(blended >= 0.0f)) blended = 0.0f;  // also NaN
        if (blended > 255.0f) blended = 255.0f;
        *field.byteValue = static_cast<uint8_t>(blended);
        return;
    }
    float* values = field.values;
    if (field.orientation) {
        Quaternion value;
        if (EvaluateQuaternionController(controller, toTime, node, &value) == 0) return;
        // Orientation fields are laid out w, x, y, z, unlike the key rows.
        const Quaternion current(values[0], values[1], values[2], values[3]);
        const Quaternion blended = weight >= 1.0f ? value : QuaternionSlerp(current, value, weight);
        values[0] = blended.w;
        values[1] = blended.x;
        values[2] = blended.y;
        values[3] = blended.z;
        return;
    }
    float value[3];
    if (count == 1) {
        if (EvaluateScalarController(controller, toTime, node, value) == 0) return;
    } else if (count == 3) {
        Vector vector;
        if (EvaluateVectorController(controller, toTime, node, &vector) == 0) return;
        value[0] = vector.x;
        value[1] = vector.y;
        value[2] = vector.z;
    } else {
        return;
    }
    // A weight of 1 or more replaces the field outright; below that a current 10 and a new 20 at
    // weight 0.25 give 12.5.
    for (int i = 0; i < count; ++i) values[i] = weight >= 1.0f ? value[i] : values[i] + (value[i] - values[i]) * weight;
}
