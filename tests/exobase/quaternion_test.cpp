#include "veymath/quaternion.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

const float kHalfRoot2 = 0.70710678f;

void ExpectQuaternionNear(const Quaternion& a, const Quaternion& e, float tolerance = 1e-6f) {
  EXPECT_NEAR(a.w, e.w, tolerance);
  EXPECT_NEAR(a.x, e.x, tolerance);
  EXPECT_NEAR(a.y, e.y, tolerance);
  EXPECT_NEAR(a.z, e.z, tolerance);
}

void ExpectRotatedNear(const Vector& a, const Vector& e, float tolerance = 1e-6f) {
  EXPECT_NEAR(a.x, e.x, tolerance);
  EXPECT_NEAR(a.y, e.y, tolerance);
  EXPECT_NEAR(a.z, e.z, tolerance);
}

TEST(QuaternionTest, ProductRotatesBySecondFirst) {
  const Quaternion aboutZ(kHalfRoot2, 0, 0, kHalfRoot2);  // +90 about Z
  const Quaternion aboutX(kHalfRoot2, kHalfRoot2, 0, 0);  // +90 about X
  // Y -> Z (about X), then Z stays under the Z turn.
  ExpectRotatedNear(Quaternion::Rotate(Quaternion::Multiply(aboutZ, aboutX), kUnitY), kUnitZ);
  // Y -> -X (about Z), then -X stays under the X turn.
  ExpectRotatedNear(Quaternion::Rotate(Quaternion::Multiply(aboutX, aboutZ), kUnitY), -kUnitX);
  // Hamilton product by hand: i * j = k.
  EXPECT_EQ(Quaternion::Multiply(Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0)),
            Quaternion(0, 0, 0, 1));
  EXPECT_EQ(Quaternion::Multiply(Quaternion(1, 2, 3, 4), Quaternion(5, 6, 7, 8)),
            Quaternion(-60, 12, 30, 24));
}

TEST(QuaternionTest, SimpleOperations) {
  EXPECT_EQ(Quaternion::Inverse(Quaternion(0.5f, 0.1f, 0.2f, 0.3f)),
            Quaternion(-0.5f, 0.1f, 0.2f, 0.3f));
  EXPECT_EQ(Quaternion::Scaled(Quaternion(1, 2, 3, 4), 2.0f), Quaternion(2, 4, 6, 8));
  EXPECT_EQ(Quaternion(1, 2, 3, 4) + Quaternion(1, 1, 1, 1), Quaternion(2, 3, 4, 5));
  EXPECT_EQ(Quaternion::Dot(Quaternion(1, 2, 3, 4), Quaternion(5, 6, 7, 8)), 70.0f);
  ExpectQuaternionNear(Quaternion::Normalized(Quaternion(2, 0, 0, 2)),
                       Quaternion(kHalfRoot2, 0, 0, kHalfRoot2));
  EXPECT_EQ(Quaternion::Normalized(Quaternion(0, 0, 0, 0)), Quaternion(1, 0, 0, 0));
  EXPECT_EQ(Quaternion::Normalized(Quaternion(0, 1e-10f, 0, 0)), Quaternion(1, 0, 0, 0));
  // The inverse undoes a rotation.
  const Quaternion q(kHalfRoot2, 0, 0, kHalfRoot2);
  ExpectRotatedNear(Quaternion::Rotate(Quaternion::Inverse(q), Quaternion::Rotate(q, kUnitY)),
                   kUnitY);
}

TEST(QuaternionTest, Slerp) {
  const Quaternion identity;
  const Quaternion aboutZ(kHalfRoot2, 0, 0, kHalfRoot2);
  for (float t : {0.0f, 0.3f, 1.0f}) EXPECT_EQ(Quaternion::Slerp(identity, identity, t), identity);
  // Halfway to a quarter turn is an eighth turn: (cos 22.5, 0, 0, sin 22.5).
  ExpectQuaternionNear(Quaternion::Slerp(identity, aboutZ, 0.5f),
                       Quaternion(0.92387953f, 0, 0, 0.38268343f));
  // A negative dot product negates a first.
  const Quaternion negated(-kHalfRoot2, 0, 0, -kHalfRoot2);
  ExpectQuaternionNear(QuaternionSlerp(identity, negated, 0.0f), Quaternion(-1, 0, 0, 0));
  // Not normalised afterwards: two non-unit inputs keep their scale.
  ExpectQuaternionNear(Quaternion::Slerp(Quaternion(2, 0, 0, 0), Quaternion(0, 0, 0, 2), 0.0f),
                       Quaternion(2, 0, 0, 0));
}

TEST(QuaternionTest, RotationBetweenVectors) {
  EXPECT_EQ(RotationBetweenVectors(Vector(1, 0, 0), Vector(-1, 0, 0)), Quaternion(0, 1, 0, 0));
  ExpectQuaternionNear(RotationBetweenVectors(Vector(2, 0, 0), Vector(0, 3, 0)),
                       Quaternion(kHalfRoot2, 0, 0, kHalfRoot2));
  Quaternion out;
  ExpectQuaternionNear(RotationBetweenVectors(out, Vector(0, 0, 1), Vector(0, 0, 5)), Quaternion());
  // Zero vectors fall back to (1, 0, 0), so both become X: no rotation.
  ExpectQuaternionNear(RotationBetweenVectors(Vector(), Vector()), Quaternion());
}

TEST(QuaternionTest, EulerDegrees) {
  const Quaternion heading = EulerDegreesToQuaternion(90, 0, 0);
  ExpectRotatedNear(Quaternion::Rotate(heading, kUnitY), -kUnitX);
  // Rz(30) Rx(40) Ry(50), multiplied out independently.
  Quaternion q;
  EulerDegreesToQuaternion(q, 30, 40, 50);
  ExpectQuaternionNear(q, Quaternion(0.78522072f, 0.19662823f, 0.46382691f, 0.36004217f), 1e-5f);
}

TEST(QuaternionTest, YawAndPitch) {
  struct Case {
    Quaternion q;
    float yaw;
    float pitch;
  } cases[] = {
      {Quaternion(1, 0, 0, 0), 0.0f, 0.0f},
      {Quaternion(kHalfRoot2, 0, 0, kHalfRoot2), 90.0f, 0.0f},
      {Quaternion(kHalfRoot2, 0, 0, -kHalfRoot2), -90.0f, 0.0f},
      // A third of a turn about (1, 1, 1) takes +Y exactly to +Z: F.x = F.y = 0, yaw 0.
      {Quaternion(0.5f, 0.5f, 0.5f, 0.5f), 0.0f, 90.0f},
      {Quaternion(kHalfRoot2, kHalfRoot2, 0, 0), 0.0f, 90.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(QuaternionYawDegrees(c.q), c.yaw, 1e-4f);
    EXPECT_NEAR(QuaternionPitchDegrees(c.q), c.pitch, 1e-4f);
  }
}

}  // namespace
