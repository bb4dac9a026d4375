/*
 * Creates, binds and releases the OpenGL objects that the render passes share, and counts draw
 * calls on the way. Initialize needs a current context and raises the generation number, by which
 * meshes and textures recognise GPU names left from an earlier context. For an instanced mesh
 * draw, the instances are uploaded and the mesh is bound, then PointInstances aims the bound
 * vertex array at them, then DrawElements draws. Shutdown releases the shared objects while their
 * context still exists.
 */
#include "engine/render/GLDevice.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderStats.h"

namespace engine::gl {
namespace {

// A mat4 attribute fills four locations, so iModel takes 3 to 6 and iColor starts at 7; BindMesh
// and PointInstances rely on these numbers. The inverse transpose keeps normals perpendicular to
// surfaces under uneven scale, and the fragment shader restores their length.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec2 uTiling;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vShadowPos;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vNormal = transpose(inverse(mat3(iModel))) * aNormal;
    vUV = vec2(aUV.x, 1.0 - aUV.y) * uTiling;  // mesh UVs run upwards, texture rows downwards
    vColor = iColor;
    vShadowPos = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// uLightDir is the direction the light travels, hence the negations. Points outside the shadow map
// count as lit. The depth bias against self-shadowing grows from 0.0015 on surfaces facing the
// light to 0.0055 at grazing angles. With strength 0.8, a fully shadowed point keeps 0.2 of the
// direct light, while ambient light is not shadowed. Ambient runs from half for normals pointing
// down to full for normals pointing up. Back faces flip their normal so both sides of a surface
// are lit.
const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vShadowPos;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform int uLit;
uniform int uShadows;   // 0 none, 1 hard, 2 soft
uniform int uReceive;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform float uGray;
out vec4 fragColor;

float ShadowFactor(vec3 n) {
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = 1.0 - clamp(dot(n, -uLightDir), 0.0, 1.0);
    float ref = p.z - (0.0015 + 0.004 * slope);
    if (uShadows == 1) return texture(uShadowMap, vec3(p.xy, ref));
    // Nine filtered taps 1.5 texels apart: each tap already blends 2x2 texels, so the edge is soft.
    float sum = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * (1.5 * uShadowTexel), ref));
    return sum / 9.0;
}

void main() {
    vec4 c = texture(uTex, vUV) * vColor;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float ndl = max(dot(n, -uLightDir), 0.0);
        float lit = 1.0;
        if (uShadows > 0 && uReceive == 1) lit = mix(1.0, ShadowFactor(n), uShadowStrength);
        vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
        c.rgb *= ambient + uLightColor * ndl * lit;
    }
    if (uGray > 0.5) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
    fragColor = c;
}
)";

// Uses locations 0 and 3 as the mesh shader does, so the vertex arrays set up by BindMesh serve
// both programs.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 iModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * iModel * vec4(aPos, 1.0); }
)";

// Empty because the shadow framebuffer has no colour attachment; the rasterizer writes depth by
// itself.
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// Vertices 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), one triangle that covers the whole clip
// square without a vertex buffer.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Unprojects the pixel on the near and far planes; their difference is the view direction. Above
// the horizon the blend rises quickly at first: dir.y = 0.5 is already about 0.66 of the way to
// the zenith colour. Below it the horizon colour darkens to three quarters, reached at dir.y =
// -0.25.
const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c;
    if (dir.y >= 0.0) c = mix(uHorizon, uZenith, pow(dir.y, 0.6));
    else c = mix(uHorizon, uHorizon * 0.75, min(1.0, -dir.y * 4.0));
    fragColor = vec4(c, 1.0);
}
)";

// Positions arrive already transformed by QuadBatch::Draw, so only the view-projection is applied.
// Gray is a vertex attribute rather than a uniform, which lets gray and coloured quads share a
// draw call.
const char* kBatchVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aGray;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
out float vGray;
void main() {
    vUV = aUV;
    vColor = aColor;
    vGray = aGray;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kBatchFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in float vGray;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUV) * vColor;
    if (vGray > 0.5) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
    fragColor = c;
}
)";

// Returns 0 on failure, which GL never uses as a shader name, so callers can test the result
// directly. The message is cut at 2047 characters.
GLuint CompileShader(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

bool Link(Program& p, const char* vs, const char* fs, const char* what, std::string& error) {
    GLuint v = CompileShader(GL_VERTEX_SHADER, vs, error);
    if (!v) return error = std::string(what) + " " + error, false;
    GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return error = std::string(what) + " " + error, false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    // Deleting an attached shader only marks it; GL frees it together with the program, so the
    // source objects need no further tracking.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        error = std::string(what) + " program does not link: " + log;
        return false;
    }
    return true;
}

}  // namespace

// Never freed: a window closed during static destruction still finds it.
Device& Get() {
    static auto* d = new Device();
    return *d;
}

bool Initialize(std::string& error) {
    Device& d = Get();
    // Raised before anything is created, so objects made under an earlier context no longer match
    // and get new names at their next use.
    ++d.generation;
    if (!Link(d.mesh, kMeshVertex, kMeshFragment, "mesh", error)) return false;
    if (!Link(d.shadow, kShadowVertex, kShadowFragment, "shadow", error)) return false;
    if (!Link(d.sky, kSkyVertex, kSkyFragment, "sky", error)) return false;
    if (!Link(d.batch, kBatchVertex, kBatchFragment, "batch", error)) return false;

    // Sampler uniforms are stored in the program that is in use, so setting them once is enough:
    // colour textures on unit 0, the shadow map on unit 1. Code that binds textures has to keep to
    // these units.
    glUseProgram(d.mesh.id);
    glUniform1i(d.mesh.Uniform("uTex"), 0);
    glUniform1i(d.mesh.Uniform("uShadowMap"), 1);
    glUseProgram(d.batch.id);
    glUniform1i(d.batch.Uniform("uTex"), 0);
    glUseProgram(0);

    // The index order has to match Sampler(): filter 0 is linear and 1 nearest, wrap 0 clamps and
    // 1 repeats. A bound sampler object overrides the texture's own parameters, which is why
    // Texture2D sets none.
    for (int f = 0; f < 2; ++f) {
        for (int w = 0; w < 2; ++w) {
            GLuint s;
            glGenSamplers(1, &s);
            // Magnification has no mipmap modes, so it needs a value of its own apart from the
            // minifying filter.
            GLint filter = f == 0 ? GL_LINEAR : GL_NEAREST;
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, f == 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
            GLint wrap = w == 0 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
            glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
            glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
            d.samplers[f][w] = s;
        }
    }

    glGenBuffers(1, &d.instanceBuffer);
    d.instanceCapacity = 0;

    glGenVertexArrays(1, &d.batchVao);
    glGenBuffers(1, &d.batchVbo);
    glBindVertexArray(d.batchVao);
    // glVertexAttribPointer records the buffer bound at that moment, so this must precede the
    // pointers below. They refer to the buffer's name and stay valid when QuadBatch::Flush gives
    // it new storage.
    glBindBuffer(GL_ARRAY_BUFFER, d.batchVbo);
    const GLsizei stride = sizeof(QuadVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(QuadVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(QuadVertex, grayscale)));
    glBindVertexArray(0);
    d.batchCapacity = 0;

    // The core profile refuses to draw without a vertex array, even when a shader reads only
    // gl_VertexID.
    glGenVertexArrays(1, &d.emptyVao);

    glGenTextures(1, &d.shadowTexture);
    glBindTexture(GL_TEXTURE_2D, d.shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, d.shadowSize, d.shadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison mode is what sampler2DShadow requires: a lookup returns 1 where the reference is
    // at or in front of the stored depth. With 0.5 stored, 0.4 is lit and 0.6 is shadowed. Linear
    // filtering then blends the results of neighbouring texels, not their depths.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &d.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d.shadowTexture, 0);
    // With no colour attachment, leaving a draw or read buffer selected would make this
    // framebuffer incomplete. The setting belongs to the framebuffer, so the window's own is
    // unaffected.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("render: the shadow map framebuffer is incomplete; shadows are off");
        glDeleteFramebuffers(1, &d.shadowFbo);
        // Zero marks the shadow target as absent; Initialize carries on and still succeeds.
        d.shadowFbo = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);

    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    // Create only fills CPU memory; the upload waits for the first Bind. White leaves the vertex
    // colour unchanged, so untextured quads can use the same shader.
    d.white = Texture2D::Create(1, 1, whitePixel);
    d.available = true;
    return true;
}

// Must run while the context is still current. A second call returns at once because available is
// already false.
void Shutdown() {
    Device& d = Get();
    if (!d.available) return;
    for (Program* p : {&d.mesh, &d.shadow, &d.sky, &d.batch})
        if (p->id) glDeleteProgram(p->id), p->id = 0;
    for (auto& row : d.samplers)
        for (GLuint& s : row)
            if (s) glDeleteSamplers(1, &s), s = 0;
    glDeleteBuffers(1, &d.instanceBuffer);
    glDeleteBuffers(1, &d.batchVbo);
    glDeleteVertexArrays(1, &d.batchVao);
    glDeleteVertexArrays(1, &d.emptyVao);
    if (d.shadowFbo) glDeleteFramebuffers(1, &d.shadowFbo);
    glDeleteTextures(1, &d.shadowTexture);
    // Has to come before available turns false, since the texture's destructor deletes its GL name
    // only while the device is available.
    d.white.reset();
    d.available = false;
    // Names held by textures and meshes belong to the closed context: the generation bump at
    // the next Initialize makes them upload again instead of deleting foreign names.
}

// Reads 32-bit indices from the start of the element buffer in the bound vertex array. 36 indices
// and 10 instances add 120 triangles; shadow draws raise the draw call counts but leave instances
// and triangles alone.
void DrawElements(GLenum mode, GLsizei count, GLsizei instances, bool shadowPass) {
    glDrawElementsInstanced(mode, count, GL_UNSIGNED_INT, nullptr, instances);
    RenderStats& s = RenderStats::Frame();
    ++s.drawCalls;
    if (shadowPass)
        ++s.shadowDrawCalls;
    else {
        s.instances += instances;
        s.triangles += count / 3 * instances;
    }
}

void DrawArrays(GLenum mode, GLint first, GLsizei count) {
    glDrawArrays(mode, first, count);
    RenderStats& s = RenderStats::Frame();
    ++s.drawCalls;
    if (mode == GL_TRIANGLES) s.triangles += count / 3;
}

void SetViewport(const PixelRect& r) {
    Device& d = Get();
    // Gfx::Viewport and Gfx::ClearDepth read this copy, so calling glViewport directly would leave
    // them with an outdated rectangle.
    d.viewport = r;
    glViewport(r.x, r.y, r.width, r.height);
}

GLuint Sampler(TextureFilter filter, TextureWrap wrap) {
    return Get().samplers[filter == TextureFilter::Nearest ? 1 : 0][wrap == TextureWrap::Repeat ? 1 : 0];
}

}  // namespace engine::gl

namespace engine::gl {

// Leaves the mesh's vertex array bound, creating and filling its buffers as needed. Before
// drawing, PointInstances must still supply the instance attributes, which are enabled here
// without a pointer.
void BindMesh(const engine::Mesh& mesh) {
    Device& d = Get();
    engine::Mesh::Gpu& g = mesh.gpu();
    if (g.generation != d.generation) {
        // Old names are forgotten, not deleted: in the new context the same numbers may belong to
        // other objects.
        g = {};
        g.generation = d.generation;
    }
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        const GLsizei stride = sizeof(engine::Mesh::Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(engine::Mesh::Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(engine::Mesh::Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(engine::Mesh::Vertex, uv)));
        // The element buffer binding is stored in the vertex array, unlike the GL_ARRAY_BUFFER
        // one. That is why the upload below rebinds only the vertex buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        // Locations 3 to 7 hold four matrix columns and the colour; a divisor of 1 advances them
        // once per instance instead of once per vertex.
        for (int i = 0; i < 5; ++i) {
            glEnableVertexAttribArray(3 + i);
            glVertexAttribDivisor(3 + i, 1);
        }
        // Fresh buffers are empty, so the upload has to follow even if the mesh data has not
        // changed.
        g.dirty = true;
    } else {
        glBindVertexArray(g.vao);
    }
    if (g.dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(engine::Mesh::Vertex)),
                     mesh.vertices().data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)), mesh.indices().data(),
                     GL_STATIC_DRAW);
        g.dirty = false;
    }
}

void UploadInstances(const InstanceData* instances, size_t count) {
    Device& d = Get();
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
    size_t bytes = count * sizeof(InstanceData);
    if (bytes > d.instanceCapacity) {
        // Doubling keeps slowly growing batches from enlarging the buffer each time: with 1000
        // bytes held, a request for 1100 gives 2000, and one for 5000 gives 5000.
        d.instanceCapacity = std::max(bytes, d.instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.instanceCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for draws still reading it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances);
}

// Puts the starting instance into the attribute offsets, because OpenGL 3.3 has no draw call that
// takes a base instance. It changes whichever vertex array is bound, so BindMesh must come first,
// and it must be called again for each different FIRST.
void PointInstances(size_t first) {
    Device& d = Get();
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
    const GLsizei stride = sizeof(InstanceData);
    size_t base = first * sizeof(InstanceData);
    // Each matrix column is an attribute of its own. If InstanceData takes 80 bytes, first = 3
    // gives base 240, and column 2 starts at 272.
    for (int i = 0; i < 4; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + sizeof(Vec4) * i));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
}

}  // namespace engine::gl
