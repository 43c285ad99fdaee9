/*
 * Shortens an activity type to its last dotted part, keeping dotless text whole.
 */
#include "platform/share/Activity.h"

namespace share {

std::string Activity::ShortType(std::string_view type) {
    auto dot = type.rfind('.');
    return std::string(dot == std::string_view::npos ? type : type.substr(dot + 1));
}

}  // namespace share
