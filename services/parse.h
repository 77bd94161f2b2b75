// Reads the cross-promotion feed (JSON) into an AdsInfo record. Every key is
// optional and unknown keys are ignored, but a feed of the wrong shape (a
// root that is not an object, a "smart_more_app" that is not an object, a
// "small_ad" or "more_app" that is not a list, a "small_ad" entry that is not
// an object) is rejected as a whole: GetAdsInfo throws FeedRejected.
#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "services/ads_info.h"

namespace brickvolley::MoreApp {

class FeedRejected : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Parse {
public:
    static constexpr const char* NUMBER_LEVEL_PASSED_TO_RATE = "number_level_passed_to_rate";
    static constexpr const char* SMART_MORE_APP = "smart_more_app";
    static constexpr const char* RATE_CONDITION = "rate_condition";
    static constexpr const char* MORE_APP = "more_app";
    static constexpr const char* BIG_AD = "big_ad";
    static constexpr const char* SMALL_AD = "small_ad";
    static constexpr const char* URL = "url";
    static constexpr const char* APPURL = "appUrl";
    static constexpr const char* IMAGEURL = "image";
    static constexpr const char* TITLE = "title";
    static constexpr const char* DESCRIPTION = "description";
    static constexpr const char* THUMBNAILURL = "thumbnailUrl";
    static constexpr const char* STAR = "star";

    /// The feed text.
    std::string JsonData;

    explicit Parse(std::string jsondata) : JsonData(std::move(jsondata)) {}

    /// The feed as a record; throws FeedRejected when the text is not JSON or not a feed's shape.
    AdsInfo GetAdsInfo() const;

    /// One object each; an absent object (nullptr) gives the default record.
    static Number_level_passed_to_rate getNumber_level_passed_to_rate(const nlohmann::json* map);
    /// A "big_ad" or "small_ad" entry ("url", "image").
    static AdsItemType2 getSmartMoreAppItem(const nlohmann::json* map);
    /// The first "more_app" entry ("appUrl", "title", "description", "thumbnailUrl", "star").
    static AdsItemType2 GetMoreApp(const nlohmann::json* map);

    /// The text form of a JSON value: a string unchanged, a number in decimal, true/false, null as nothing,
    /// lists and objects as their JSON text.
    static std::string TextOf(const nlohmann::json& value);
};

}  // namespace brickvolley::MoreApp
