/*
 * Sizes the result through its encoding, turning an unsizable one into 0.
 */
#include "platform/runtime/Signature.h"

#include "platform/runtime/TypeEncoding.h"

namespace rt {

std::size_t Signature::ReturnLength() const {
    auto size = GetSizeAndAlignment(returnType);
    return size ? size->size : 0;
}

}  // namespace rt
