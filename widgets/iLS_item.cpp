#include "widgets/iLS_item.h"

namespace qamo {

iLS_item::~iLS_item() {
    subItems.clear();
    subItems.shrink_to_fit();
    ReleaseCachedObjects();
    for (auto& buffer : buffers) buffer.reset();
    bufferSizes.fill(0);
    rowStyle.reset();
    selStyle.reset();
    progressFormat.clear();
    progressFormat.shrink_to_fit();
}

void iLS_item::ReleaseCachedObjects() {
    // A borrowed first object stays where it is; it belongs to someone else.
    if (cachedObject && cachedObjectOwned) {
        delete cachedObject;
        cachedObject = nullptr;
        cachedObjectOwned = false;
    }
    secondCachedObject.reset();
}

std::unique_ptr<iLS_item> NewListRecord() {
    try {
        return std::make_unique<iLS_item>();
    } catch (const std::bad_alloc&) {
        throw ListOutOfMemory();
    }
}

}  // namespace qamo
