/*
 * Uses the given renderer, else looks one up on the same object; with neither, it leaves without
 * doing anything.
 */
#include "flow/sort_layer.h"

#include "engine/core/game_object.h"
#include "engine/gfx/renderer.h"

namespace brickvolley {

void SortLayer::Awake() {
    if (rendererSort == nullptr) rendererSort = gameObject().GetComponent<engine::Renderer>();
    if (rendererSort == nullptr) return;
    rendererSort->sortingLayerName = nameSortLayer;
    rendererSort->sortingOrder = orderInLayer;
}

}  // namespace brickvolley
