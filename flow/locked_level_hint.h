// The line the menu shows for a moment when a locked level is tapped: which
// level to finish first. One per menu scene; a new tap restarts its time.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class GameObject;
class Text;
}

namespace brickvolley {

class LockedLevelHint : public engine::Component {
public:
    static inline engine::Handle<LockedLevelHint> instance;
    /// Seconds the line stays up after a tap.
    static constexpr float kShownSeconds = 2.0f;

    /// The pill the line sits on, hidden between taps, and the line.
    engine::GameObject* pill = nullptr;
    engine::Text* text = nullptr;

    void Awake() override;
    void OnDestroy() override;
    /// "Finish level N first", shown for a moment.
    void Show(std::int32_t levelToFinish);
    /// Another line of the list's, shown the same way.
    void ShowLine(const std::string& line);
    /// The line as shown now, or empty while hidden.
    std::string shown() const;

private:
    engine::Routine HideLater();
};

}  // namespace brickvolley
