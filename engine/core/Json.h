#pragma once
// JSON with member order kept as written (nlohmann ordered_json).
#include <nlohmann/json.hpp>

namespace engine {
using Json = nlohmann::ordered_json;
}
