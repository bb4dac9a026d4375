/*
 * Turns OBJ text into a Mesh in one pass over its lines. Positions, normals and texture
 * coordinates collect in lists, and each face looks its corners up there, so a face can refer only
 * to what stands above it. Equal corners are welded into one vertex, polygons are cut into fans,
 * and x is mirrored with the winding swapped to match. Normals stay unnormalised or zero until a
 * last pass over the vertices settles them. Any malformed line ends the parse with its number in
 * the error.
 */
#include "engine/render/ObjLoader.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

namespace engine {
namespace {
// The number must fill the whole word, so "1.5x" fails. from_chars ignores the locale, so a
// decimal point reads the same on every system.
bool ParseFloat(const std::string& s, float& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Resolves a 1-based (or negative, from the end) OBJ index; -1 when out of range.
int Resolve(int index, size_t count) {
    // With 8 entries, 1 gives 0 and -1 gives 7, while 0, 9 and -9 all give -1.
    long i = index > 0 ? index - 1 : static_cast<long>(count) + index;
    return (index == 0 || i < 0 || i >= static_cast<long>(count)) ? -1 : static_cast<int>(i);
}
}  // namespace

std::shared_ptr<Mesh> ParseObj(const std::string& text, const std::string& file, std::string& error) {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<Mesh::Vertex> vertices;
    std::vector<uint32_t> indices;
    std::map<std::tuple<int, int, int>, uint32_t> welded;  // (v, vt, vn) -> vertex
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    int faceCount = 0;
    auto fail = [&](const std::string& why) {
        error = file + ":" + std::to_string(lineNo) + ": " + why;
        return nullptr;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        // Reading by words also swallows the '\r' of Windows line endings.
        std::istringstream ls(line);
        std::string kind;
        if (!(ls >> kind)) continue;
        if (kind == "v" || kind == "vn" || kind == "vt") {
            int want = kind == "vt" ? 2 : 3;
            float f[3] = {0, 0, 0};
            std::string word;
            // Words after the wanted ones are not read, so a fourth value on a "v" line is
            // ignored.
            for (int i = 0; i < want; ++i)
                if (!(ls >> word) || !ParseFloat(word, f[i]))
                    return fail("expected " + std::to_string(want) + " numbers");
            if (kind == "v")
                positions.emplace_back(f[0], f[1], f[2]);
            else if (kind == "vn")
                normals.push_back(glm::length(Vec3(f[0], f[1], f[2])) > 0
                                      ? glm::normalize(Vec3(f[0], f[1], f[2]))
                                      : Vec3(0, 1, 0));
            else
                uvs.emplace_back(f[0], f[1]);
        } else if (kind == "f") {
            std::vector<uint32_t> face;
            std::vector<bool> hasNormal;
            std::string corner;
            while (ls >> corner) {
                int idx[3] = {0, 0, 0};
                size_t start = 0;
                // "3//2" yields 3, 0, 2: an empty piece keeps its 0, which below means that the
                // corner has no such part.
                for (int part = 0; part < 3 && start <= corner.size(); ++part) {
                    size_t slash = corner.find('/', start);
                    std::string piece =
                        corner.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                    if (!piece.empty()) {
                        auto [end, ec] =
                            std::from_chars(piece.data(), piece.data() + piece.size(), idx[part]);
                        if (ec != std::errc() || end != piece.data() + piece.size())
                            return fail("bad face corner '" + corner + "'");
                    }
                    if (slash == std::string::npos) break;
                    start = slash + 1;
                }
                int v = Resolve(idx[0], positions.size());
                // -2 marks a part that is absent, which is allowed; -1 comes from Resolve and
                // marks an index out of range, which is an error.
                int t = idx[1] ? Resolve(idx[1], uvs.size()) : -2;
                int n = idx[2] ? Resolve(idx[2], normals.size()) : -2;
                if (v < 0 || t == -1 || n == -1)
                    return fail("face corner '" + corner + "' refers to no vertex");
                // Corners without a normal get their face's own flat one, so they are not shared.
                auto key = std::make_tuple(v, t, n >= 0 ? n : -3 - faceCount);
                auto it = welded.find(key);
                if (it == welded.end()) {
                    // A zero normal marks the vertex as still waiting for its face's flat one.
                    Mesh::Vertex vert{positions[static_cast<size_t>(v)],
                                      n >= 0 ? normals[static_cast<size_t>(n)] : Vec3(0),
                                      t >= 0 ? uvs[static_cast<size_t>(t)] : Vec2(0)};
                    // Right-handed file, left-handed world: mirror x, as importers do.
                    vert.position.x = -vert.position.x;
                    vert.normal.x = -vert.normal.x;
                    it = welded.emplace(key, static_cast<uint32_t>(vertices.size())).first;
                    vertices.push_back(vert);
                }
                face.push_back(it->second);
                hasNormal.push_back(n >= 0);
            }
            if (face.size() < 3) return fail("a face needs at least three corners");
            ++faceCount;
            // Five corners give the triangles 0 1 2, 0 2 3 and 0 3 4 before the swap. The fan
            // suits convex polygons.
            for (size_t i = 1; i + 1 < face.size(); ++i) {
                uint32_t a = face[0], b = face[i], c = face[i + 1];
                // Mirroring turned the winding inside out; swapping two corners turns it back.
                indices.insert(indices.end(), {a, c, b});
                bool missing = !hasNormal[0] || !hasNormal[i] || !hasNormal[i + 1];
                if (missing) {
                    // The cross product follows the swapped order a, c, b, so it points out of the
                    // surface. The first triangle with an area sets the normal, and later ones in
                    // the fan leave it alone.
                    Vec3 flat = glm::cross(vertices[c].position - vertices[a].position,
                                           vertices[b].position - vertices[a].position);
                    for (uint32_t k : {a, b, c})
                        if (glm::length(vertices[k].normal) == 0) vertices[k].normal = flat;
                }
            }
        }
    }
    if (indices.empty()) {
        lineNo = std::max(lineNo, 1);
        return fail("no faces");
    }
    // Vertices whose triangles all had no area still have a zero normal; they get the up axis, as
    // normalising zero would give NaN.
    for (auto& v : vertices) v.normal = glm::length(v.normal) > 0 ? glm::normalize(v.normal) : Vec3(0, 1, 0);
    return std::make_shared<Mesh>(std::move(vertices), std::move(indices), file);
}

}  // namespace engine
