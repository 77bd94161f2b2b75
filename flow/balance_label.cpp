#include "flow/balance_label.h"

#include <string>

#include "engine/store/preferences.h"
#include "engine/ui/text.h"

namespace brickvolley {

void BalanceLabel::OnEnable() {
    Refresh();
    StartRoutine(Follow());
}

void BalanceLabel::Refresh() {
    if (text != nullptr) text->text = std::to_string(engine::Preferences::Obscured().GetInt("diamonds"));
}

engine::Routine BalanceLabel::Follow() {
    // The balance changes seldom (a reward, an unlock); a few reads a second follow it without decrypting every frame.
    while (true) {
        co_await engine::WaitRealSeconds(0.25f);
        Refresh();
    }
}

}  // namespace brickvolley
