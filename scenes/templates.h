// The templates of every pooled piece: bricks, items, the ball and the
// short-lived effects. Each builds a new inactive copy.
#pragma once

#include <memory>

#include "engine/core/template.h"

namespace engine {
struct PhysicsMaterial2D;
}

namespace brickvolley {

class ObjectPoolerManager;

namespace templates {

/// The material every ball bounces with (no loss, no friction); the slider aim sets it to full bounce too.
std::shared_ptr<engine::PhysicsMaterial2D> BallMaterial();

/// Fills every template reference of the registry.
void AssignTemplates(ObjectPoolerManager& registry);

}  // namespace templates
}  // namespace brickvolley
