#include "flow/level_row_path.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "flow/level_row.h"

namespace brickvolley {
namespace {

void Show(engine::GameObject* object, bool shown) {
    if (object != nullptr) object->SetActive(shown);
}

}  // namespace

void LevelRowPath::FillRow(int index) {
    const auto exists = [this](std::int32_t level) { return lastLevel <= 0 || level <= lastLevel; };
    for (std::size_t link = 0; link < links.size(); ++link) {
        const int left = static_cast<int>(link);
        const std::int32_t higher =
            std::max(LevelRow::LevelAt(index, left), LevelRow::LevelAt(index, left + 1));
        Show(links[link], exists(higher));
    }
    // The bend joins this row's last level to the next row's first one: right after an even row, left after an odd.
    const bool bends = exists(5 * (index + 1) + 1);
    Show(bendRight, bends && index % 2 == 0);
    Show(bendLeft, bends && index % 2 != 0);
    // The bend from the row above comes in on the side that row went out.
    const bool arrives = index > 0;
    Show(riseRight, arrives && index % 2 != 0);
    Show(riseLeft, arrives && index % 2 == 0);
    if (colors.empty()) return;
    const engine::Color color = colors[static_cast<std::size_t>(index) % colors.size()];
    for (engine::Image* face : faces) {
        if (face != nullptr) face->color = color;
    }
}

}  // namespace brickvolley
