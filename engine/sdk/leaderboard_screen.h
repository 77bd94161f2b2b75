// The leaderboard service's own screen on the desktop: an overlay over the
// game listing the ranks of each board, the local player's row marked. It
// lives in the persistent scene, in front of every canvas of the game, and
// closes with its Close button or the back key (which the game then does not see).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
class Image;
}

namespace engine::sdk {

class LeaderboardScreen : public Component {
public:
    /// Shows the screen, building it the first time.
    static void Open();
    static void Close();
    /// Reads the service again (after a sign-in or a report).
    static void Refresh();
    static bool shown();

    static constexpr int kRows = 10;
    /// In front of the game's canvases and ad overlays; toasts draw over it.
    static constexpr int kSortingOrder = 1000;

    void Update() override;

    struct Row {
        Image* background = nullptr;
        Text* rank = nullptr;
        Text* player = nullptr;
        Text* score = nullptr;
    };
    Text* title = nullptr;
    Text* status = nullptr;
    std::vector<Row> rows;

private:
    void Fill();
    static inline Handle<LeaderboardScreen> instance_;
};

}  // namespace engine::sdk
