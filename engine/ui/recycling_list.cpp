#include "engine/ui/recycling_list.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// How far a drag past an end goes for a pull of `overshoot`: less and less, never a full view.
float RubberBand(float overshoot, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    const float eased = (1.0f - 1.0f / (std::fabs(overshoot) * 0.55f / viewSize + 1.0f)) * viewSize;
    return overshoot < 0.0f ? -eased : eased;
}

// A critically damped spring toward `target` (the pull back past an end).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never past the target.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = 0.0f;
    }
    return output;
}

int PositiveModulo(int value, int divisor) {
    const int remainder = value % divisor;
    return remainder < 0 ? remainder + divisor : remainder;
}

RectTransform* LayoutOf(GameObject* object) {
    return object != nullptr ? object->GetComponent<RectTransform>() : nullptr;
}

}  // namespace

float RecyclingList::scrollPosition() const {
    const RectTransform* layout = LayoutOf(content);
    return layout != nullptr ? layout->anchoredPosition.y : 0.0f;
}

float RecyclingList::ViewHeight() const {
    const auto* layout = gameObject().GetComponent<RectTransform>();
    return layout != nullptr ? layout->LayoutRect().height : 0.0f;
}

float RecyclingList::ContentHeight() const {
    return paddingTop + static_cast<float>(std::max(rowCount, 0)) * rowHeight + paddingBottom;
}

float RecyclingList::maxScrollPosition() const { return std::max(0.0f, ContentHeight() - ViewHeight()); }

int RecyclingList::RowsNeeded() const {
    if (rowHeight <= 0.0f) return 1;
    return static_cast<int>(std::ceil(ViewHeight() / rowHeight)) + 1 + std::max(spareRows, 0);
}

void RecyclingList::SetContentY(float y) {
    if (RectTransform* layout = LayoutOf(content)) layout->anchoredPosition.y = y;
    ownPosition_ = y;
}

void RecyclingList::SetScrollPosition(float position) {
    SetContentY(position);
    velocity_ = 0.0f;
    settling_ = true;
    Refill();
}

void RecyclingList::ScrollBy(float pixels) {
    SetContentY(std::clamp(scrollPosition() + pixels, 0.0f, maxScrollPosition()));
    velocity_ = 0.0f;
    settling_ = false;
    Refill();
}

void RecyclingList::Start() {
    if (RectTransform* layout = LayoutOf(content)) {
        // The content hangs from the top of the view and is as tall as every row together.
        layout->anchorMin = {0.0f, 1.0f};
        layout->anchorMax = {1.0f, 1.0f};
        layout->pivot = {0.5f, 1.0f};
        layout->sizeDelta = {0.0f, ContentHeight()};
    }
    ownPosition_ = scrollPosition();
    GrowRows();
    started_ = true;
    Refill();
    OnListStarted();
}

void RecyclingList::GrowRows() {
    if (content == nullptr || !rowTemplate) return;
    const int needed = RowsNeeded();
    if (static_cast<int>(rows_.size()) >= needed) return;
    while (static_cast<int>(rows_.size()) < needed) {
        GameObject& row = rowTemplate(*content);
        if (RectTransform* layout = LayoutOf(&row)) {
            layout->anchorMin = {0.0f, 1.0f};
            layout->anchorMax = {1.0f, 1.0f};
            layout->pivot = {0.5f, 1.0f};
            layout->sizeDelta = {0.0f, rowHeight};
        }
        rows_.push_back(&row);
    }
    // With a new row count every slot may stand for another index.
    shownIndex_.assign(rows_.size(), INT32_MIN);
}

void RecyclingList::PlaceRow(std::size_t slot, int index) {
    GameObject& row = *rows_[slot];
    shownIndex_[slot] = index;
    if (RectTransform* layout = LayoutOf(&row)) {
        layout->anchoredPosition = {0.0f, -(paddingTop + static_cast<float>(index) * rowHeight)};
    }
    if (index < 0 || index >= rowCount) {
        row.SetActive(false);
        return;
    }
    // Filled before it shows, so what it shows first is already the new row.
    for (const auto& component : row.components()) {
        if (auto* filler = dynamic_cast<RecyclingRow*>(component.get())) filler->FillRow(index);
    }
    row.SetActive(true);
}

void RecyclingList::Refill() {
    if (!started_ || rows_.empty() || rowHeight <= 0.0f) return;
    const int count = static_cast<int>(rows_.size());
    const int firstVisible = static_cast<int>(std::floor((scrollPosition() - paddingTop) / rowHeight));
    const int first = firstVisible - std::max(spareRows, 0) / 2;
    for (int index = first; index < first + count; ++index) {
        const auto slot = static_cast<std::size_t>(PositiveModulo(index, count));
        if (shownIndex_[slot] != index) PlaceRow(slot, index);
    }
}

void RecyclingList::RefillAll() {
    std::fill(shownIndex_.begin(), shownIndex_.end(), INT32_MIN);
    Refill();
}

void RecyclingList::LateUpdate() {
    if (!started_) return;
    GrowRows();
    const float deltaTime = Time::unscaledDeltaTime();
    if (!dragging_ && scrollPosition() != ownPosition_) {
        // Something else moved the content (a tween): follow it, and leave it where it is taken.
        settling_ = false;
        velocity_ = 0.0f;
        ownPosition_ = scrollPosition();
    }
    if (!dragging_ && settling_ && deltaTime > 0.0f) {
        const float position = scrollPosition();
        const float low = 0.0f;
        const float high = maxScrollPosition();
        if (position < low || position > high) {
            const float end = position < low ? low : high;
            const float next = SmoothDamp(position, end, velocity_, elasticity, deltaTime);
            // Within half a pixel it is there, and it rests there.
            if (std::fabs(next - end) < 0.5f) {
                SetContentY(end);
                velocity_ = 0.0f;
            } else {
                SetContentY(next);
            }
        } else if (std::fabs(velocity_) > 1.0f) {
            velocity_ *= std::pow(decelerationRate, deltaTime);
            SetContentY(position + velocity_ * deltaTime);
        } else {
            velocity_ = 0.0f;
            settling_ = false;
        }
    }
    if (dragging_ && deltaTime > 0.0f) {
        // The speed of the finger over the last frames, for the fling after the release.
        const float measured = (scrollPosition() - lastDragPosition_) / deltaTime;
        velocity_ = velocity_ + (measured - velocity_) * std::min(1.0f, deltaTime * 10.0f);
        lastDragPosition_ = scrollPosition();
    }
    Refill();
}

void RecyclingList::OnBeginDrag(const PointerEventData& data) {
    dragging_ = true;
    settling_ = false;
    velocity_ = 0.0f;
    dragStartPointer_ = data.position.y;
    dragStartPosition_ = scrollPosition();
    lastDragPosition_ = dragStartPosition_;
}

void RecyclingList::OnDrag(const PointerEventData& data) {
    if (!dragging_) return;
    // The content follows the finger: pulling up moves it up, further down the list.
    float position = dragStartPosition_ + (data.position.y - dragStartPointer_);
    const float high = maxScrollPosition();
    if (position < 0.0f) position = RubberBand(position, ViewHeight());
    if (position > high) position = high + RubberBand(position - high, ViewHeight());
    SetContentY(position);
    Refill();
}

void RecyclingList::OnEndDrag(const PointerEventData& /*data*/) {
    dragging_ = false;
    settling_ = true;
}

void RecyclingList::OnScroll(float notches) {
    // A notch away from the player shows what lies above.
    ScrollBy(-notches * wheelStep);
}

}  // namespace engine
