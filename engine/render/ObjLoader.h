#pragma once
#include <memory>
#include <string>

#include "engine/render/Mesh.h"

namespace engine {

// Reads a Wavefront OBJ text (v, vt, vn, f; polygons become fans; negative indices count from the
// end; other statements are skipped). Faces without normals get flat ones. OBJ files are
// right-handed, so x is mirrored (as importers for left-handed engines do): a model looks as it did
// in the editor that made it. FILE names the source
// in errors; nullptr with ERROR "FILE:LINE: why" when the text is malformed.
std::shared_ptr<Mesh> ParseObj(const std::string& text, const std::string& file, std::string& error);

}  // namespace engine
