// Position, rotation (degrees about z) and scale of a game object, local to
// its parent. World values follow the parent chain, so moving a parent moves
// every child.
#pragma once

#include "engine/core/math.h"

namespace engine {

class GameObject;

/// Where a transform stands in the world: position, rotation about z in degrees and scale.
struct WorldPose {
    Vec3 position{};
    float rotationZ = 0.0f;
    Vec3 scale{1.0f, 1.0f, 1.0f};
};

/// The world pose of the parent of each object asked about, found once for a run of objects of
/// one parent (a volley's pooled balls). It holds while no parent moves; Forget after moving one.
class ParentPoses {
public:
    /// The pose of `object`'s parent, or null for an object at the top of its scene.
    const WorldPose* Of(const GameObject& object);
    void Forget() { parent_ = nullptr; }

private:
    const GameObject* parent_ = nullptr;
    WorldPose pose_;
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 position) { localPosition_ = position; }
    /// Euler angles in degrees; only the z angle turns 2D drawing and physics.
    Vec3 localEulerAngles() const { return localEulerAngles_; }
    void SetLocalEulerAngles(Vec3 angles) { localEulerAngles_ = angles; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 scale) { localScale_ = scale; }

    /// World position through the parent chain.
    Vec3 position() const;
    /// Places the object at a world position (its local position is derived from the parent).
    void SetPosition(Vec3 position);
    /// World rotation about z in degrees.
    float rotationZ() const;
    void SetRotationZ(float degrees);
    /// World scale, ignoring rotation (the product of the chain's scales).
    Vec3 lossyScale() const;
    /// Adds `degrees` to the local z angle.
    void Rotate(float degrees) { localEulerAngles_.z += degrees; }

    /// position(), rotationZ() and lossyScale() together, in one walk up the parent chain.
    WorldPose worldPose() const;
    /// worldPose() for a transform whose parent stands at `parent` (the parent's worldPose()):
    /// the same values, without walking the chain again for each of many children of one parent.
    WorldPose PoseUnder(const WorldPose& parent) const;
    /// SetPosition for a transform whose parent stands at `parent` (the parent's worldPose()).
    void SetPositionUnder(const WorldPose& parent, Vec3 position);

    /// Maps a point from this object's local space into world space.
    Vec2 TransformPoint(Vec2 local) const;
    /// Maps a world point into this object's local space.
    Vec2 InverseTransformPoint(Vec2 world) const;

    GameObject& gameObject() const { return owner_; }

private:
    GameObject& owner_;
    Vec3 localPosition_{};
    Vec3 localEulerAngles_{};
    Vec3 localScale_{1.0f, 1.0f, 1.0f};
};

}  // namespace engine
