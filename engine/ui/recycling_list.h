// A vertical list of many rows that keeps only a few row objects: as many as
// fill its viewport plus some spares. As the content scrolls, a row that
// leaves one end moves to the other and is filled again with its new index;
// indices outside 0 .. rowCount - 1 are hidden instead.
//
// The list sits on the viewport (a RectTransform, best with a RectMask and a
// transparent Image so empty space takes drags too); `content` is a child
// that the list moves. Row i lies `paddingTop + i * rowHeight` below the top of
// the content, and the scroll position is how far the content has moved up:
// with the position at i * rowHeight, row i stands at the top of the view.
//
// It scrolls by drags (with inertia, and an elastic pull back past either
// end), by the mouse wheel and by code. Moves made by anything else (a tween
// of the content) are followed, rows and all, but never pulled back.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/drag_handler.h"

namespace engine {

class GameObject;

/// A component on a row object that the list fills with the row's index.
class RecyclingRow : public Component {
public:
    /// Shows row `index` (0 .. rowCount - 1).
    virtual void FillRow(int index) = 0;
};

class RecyclingList : public DragHandler {
public:
    /// Rows the list holds.
    int rowCount = 0;
    /// Pitch of the rows, canvas pixels.
    float rowHeight = 100.0f;
    /// Space above the first row and below the last, canvas pixels.
    float paddingTop = 0.0f;
    float paddingBottom = 0.0f;
    /// Row objects beyond those that fill the viewport.
    int spareRows = 2;
    /// The moving child; must have a RectTransform. The list lays it out.
    GameObject* content = nullptr;
    /// Builds one row object under `content` (active or not); called only at start-up and when the view grows.
    std::function<GameObject&(GameObject& content)> rowTemplate;

    /// After a drag, the share of its speed kept per second.
    float decelerationRate = 0.135f;
    /// Seconds the pull back past an end takes, roughly.
    float elasticity = 0.1f;
    /// Pixels one wheel notch scrolls.
    float wheelStep = 120.0f;

    /// The scroll position: the content's offset upward, canvas pixels.
    float scrollPosition() const;
    /// Moves the content there and refills the rows. A position past an end is pulled back elastically.
    void SetScrollPosition(float position);
    /// Moves by `pixels` (positive goes further down the list), kept within the ends, no inertia.
    void ScrollBy(float pixels);
    /// The largest position that keeps the view filled (0 for a list shorter than its view).
    float maxScrollPosition() const;
    float velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }

    /// The row objects, in no particular order; hidden ones stand outside the list.
    const std::vector<GameObject*>& rowObjects() const { return rows_; }
    /// Places and refills every row for the current position, as if each had just wrapped.
    void RefillAll();

    void Start() override;
    void LateUpdate() override;
    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;
    void OnScroll(float notches) override;

protected:
    /// Called once at the end of the start-up, after the first rows are filled.
    virtual void OnListStarted() {}

private:
    float ViewHeight() const;
    float ContentHeight() const;
    int RowsNeeded() const;
    void GrowRows();
    void Refill();
    void PlaceRow(std::size_t slot, int index);
    void SetContentY(float y);

    std::vector<GameObject*> rows_;
    std::vector<int> shownIndex_;
    bool started_ = false;
    bool dragging_ = false;
    // Set by the list's own moves (a drag, a fling, a wheel, code); cleared once it rests within the ends.
    bool settling_ = false;
    float velocity_ = 0.0f;
    float dragStartPointer_ = 0.0f;
    float dragStartPosition_ = 0.0f;
    float lastDragPosition_ = 0.0f;
    // Where the list itself last put the content; anything else is another mover's.
    float ownPosition_ = 0.0f;
};

}  // namespace engine
