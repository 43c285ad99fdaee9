#include "platform/core/UrlLoader.h"

#include <utility>

#include "platform/core/UrlWorker.h"

namespace core {

UrlLoader::UrlLoader() : worker_(std::make_shared<UrlWorker>()) {}

UrlLoader::~UrlLoader() {
    // The tasks' posted outcomes check this worker's lifetime: none runs from here on.
    worker_.reset();
}

std::shared_ptr<UrlTask> UrlLoader::DataTask(UrlRequest request, UrlTask::Completion completion) {
    return std::make_shared<UrlTask>(worker_, nextIdentifier_++, std::move(request),
                                     std::move(completion));
}

}  // namespace core
