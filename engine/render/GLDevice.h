#pragma once
// Internal to the render module: the OpenGL objects shared by every pass. Nothing outside
// engine/render includes this header.
#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Gfx.h"

namespace engine::gl {

struct Program {
    GLuint id = 0;
    GLint Uniform(const char* name) const { return glGetUniformLocation(id, name); }
};

// Per-instance data of instanced mesh draws: the model matrix and the colour.
struct InstanceData {
    Mat4 model;
    Color color;
};

struct Device {
    uint32_t generation = 0;  // bumped for each new context; GPU names of older ones are stale
    bool available = false;

    Program mesh, shadow, sky, batch;
    GLuint samplers[2][2] = {};  // [filter][wrap]
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    GLuint batchVao = 0, batchVbo = 0;
    size_t batchCapacity = 0;
    GLuint emptyVao = 0;
    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 2048;
    std::shared_ptr<Texture2D> white;
    PixelRect viewport;
    int drawableWidth = 0, drawableHeight = 0;
};

Device& Get();
// Builds the shared objects for the current context; false with ERROR when a shader fails.
bool Initialize(std::string& error);
void Shutdown();

// glDraw* calls that count into RenderStats.
void DrawElements(GLenum mode, GLsizei count, GLsizei instances, bool shadowPass);
void DrawArrays(GLenum mode, GLint first, GLsizei count);

void SetViewport(const PixelRect& rect);
GLuint Sampler(TextureFilter filter, TextureWrap wrap);
}  // namespace engine::gl

namespace engine {
class Mesh;
namespace gl {
// Makes sure MESH has buffers in the current context and binds its vertex array.
void BindMesh(const engine::Mesh& mesh);
// Uploads INSTANCES to the shared instance buffer (replacing what it held).
void UploadInstances(const InstanceData* instances, size_t count);
// Points the bound vertex array's instance attributes at instance FIRST of the uploaded ones.
void PointInstances(size_t first);
}  // namespace gl
}  // namespace engine
