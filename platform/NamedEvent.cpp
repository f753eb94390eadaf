#include "platform/NamedEvent.h"

#include <map>
#include <mutex>

namespace qamo {

std::shared_ptr<NamedEvent> NamedEvent::Open(const std::string& name, bool initialState) {
    // Weak references: the registry never keeps an event alive by itself.
    static std::mutex registryMutex;
    static std::map<std::string, std::weak_ptr<NamedEvent>> registry;

    std::lock_guard lock(registryMutex);
    if (auto existing = registry[name].lock()) return existing;
    auto created = std::make_shared<NamedEvent>(initialState);
    registry[name] = created;
    return created;
}

}  // namespace qamo
