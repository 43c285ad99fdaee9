/*
 * Touches a stamp file through a descriptor.
 */
#include "platform/widgetkit/WidgetCenter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wk {

void WidgetCenter::ReloadAllTimelines(const std::filesystem::path& folder) {
    const std::filesystem::path stamp = folder / kReloadStampName;
    // O_NOFOLLOW fails the open when the stamp is a symbolic link, so the link's target keeps its
    // times.
    int fd = ::open(stamp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    ::futimens(fd, nullptr);  // now, for both times
    ::close(fd);
}

}  // namespace wk
