#include "shared/WidgetCenter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Paths.h"
#include "shared/AppGroup.h"

namespace shared {

std::optional<std::filesystem::path> WidgetCenter::ReloadStampPath() {
    auto dir = core::Paths::Group(kAppGroup);
    if (!dir) return std::nullopt;
    return *dir / kReloadStampName;
}

void WidgetCenter::ReloadAllTimelines() {
    auto stamp = ReloadStampPath();
    if (!stamp) return;
    int fd = ::open(stamp->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    ::futimens(fd, nullptr);  // now, for both times
    ::close(fd);
}

}  // namespace shared
