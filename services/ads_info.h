// The records of the cross-promotion feed, as Parse fills them: the feed as a
// whole (AdsInfo), the panel's entries (Smart_more_app), one promoted app
// (AdsItemType1 and its fuller form AdsItemType2) and the rating threshold
// the feed may carry (Number_level_passed_to_rate).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"

namespace engine {
class Texture;
}

namespace brickvolley::MoreApp {

/// The pixels the pictures of one feed may take together, shared by their downloads (which decode on
/// workers, side by side).
class FeedPixelBudget {
public:
    explicit FeedPixelBudget(std::int64_t pixels);
    /// Takes `pixels` when that many are left; false (and nothing taken) when not.
    bool Take(std::int64_t pixels);
    /// Gives back what a picture that failed to decode had taken.
    void Give(std::int64_t pixels);

private:
    std::atomic<std::int64_t> left_;
};

/// One promoted app as the panel needs it.
struct AdsItemType1 {
    /// Opened when the tile is tapped.
    std::string storeUrl;
    /// Where the picture comes from.
    std::string imageUrl;
    /// The downloaded picture, once it has arrived and decoded.
    std::shared_ptr<const engine::Texture> sprite;

    /// The download routine of this entry's picture (the controller starts it): the kept copy when there is
    /// a fresh one, else an HTTP GET; either is decoded off the main thread, within the budget of one picture
    /// and what is left of `feed` (a budget of its own when none is given). The entry must stay where it is
    /// until the routine ends.
    engine::Routine LoadSprite(std::shared_ptr<FeedPixelBudget> feed = nullptr);
};

/// A promoted app with the texts the feed gives it (kept, not displayed).
struct AdsItemType2 : AdsItemType1 {
    std::string title;
    std::string description;
    std::int32_t stars = 0;
};

struct Number_level_passed_to_rate {
    std::int32_t rate_condition = 10;
    /// `text` as a decimal integer; 0 when it is not one.
    void SetRateCondition(std::string_view text);
};

/// The panel's entries: the large tile and the small ones, in feed order.
struct Smart_more_app {
    std::optional<AdsItemType2> big_ad;
    std::vector<AdsItemType2> small_ad;
};

/// A whole feed.
struct AdsInfo {
    std::optional<Number_level_passed_to_rate> number_level_passed_to_rate;
    Smart_more_app smart_more_app;
    /// The first entry of the feed's "more_app" list.
    std::optional<AdsItemType2> more_app;
};

/// Removes the kept pictures that are too old to use (they are fetched again).
void PruneCache();

/// `text` as a 32-bit decimal integer (an optional sign, then digits, nothing else), or nothing.
std::optional<std::int32_t> ParseDecimal(std::string_view text);

}  // namespace brickvolley::MoreApp
