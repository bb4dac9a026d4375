/*
 * Turns a component class's type information into a readable name for messages.
 */
#include "engine/core/ComponentType.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string ComponentType::className() const {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeInfo->name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeInfo->name());
}

}  // namespace engine
