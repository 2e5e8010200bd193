#include "platform/scene3d/Scene3DRenderer.h"

#include "platform/PlatformLogging.h"
#include "platform/ThreadPriority.h"
#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DDrawList.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DEnvironmentMap.h"
#include "platform/scene3d/Scene3DHiddenItems.h"
#include "platform/scene3d/Scene3DPictureBuffers.h"
#include "platform/scene3d/Scene3DScaling.h"
#include "platform/scene3d/Scene3DTexture.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QRect>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <unordered_map>

namespace {

constexpr std::size_t maximumJoints = Scene3DDrawList::maximumJoints;
constexpr int floatsPerVertex = 16;

const char *const vertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aJointIndices;
layout(location = 4) in vec4 aJointWeights;
uniform mat4 uModel;
uniform bool uSkinned;
uniform mat4 uJoints[32];
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUV;
void main()
{
    mat4 skin = mat4(1.0);
    if (uSkinned) {
        skin = aJointWeights.x * uJoints[int(aJointIndices.x)] + aJointWeights.y * uJoints[int(aJointIndices.y)]
             + aJointWeights.z * uJoints[int(aJointIndices.z)] + aJointWeights.w * uJoints[int(aJointIndices.w)];
    }
    vec4 world = uModel * skin * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = uNormalMatrix * mat3(skin) * aNormal;
    vUV = aUV;
    gl_Position = uViewProjection * world;
}
)";

// Colours arrive in sRGB and are shaded in linear light; the output is sRGB, premultiplied.
const char *const fragmentShader = R"(#version 330 core
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUV;
out vec4 fragColor;
#ifdef FIXED_UNLIT
const bool uUnlit = FIXED_UNLIT;
#else
uniform bool uUnlit;
#endif
uniform bool uTransparent;
uniform vec4 uBaseColor;
uniform bool uHasBaseTexture;
uniform sampler2D uBaseTexture;
uniform float uMetallic;
uniform float uRoughness;
uniform float uSpecular;
uniform bool uHasRoughnessTexture;
uniform sampler2D uRoughnessTexture;
uniform vec3 uEmissive;
uniform bool uHasEmissiveTexture;
uniform sampler2D uEmissiveTexture;
uniform float uOpacity;
uniform vec3 uCameraPosition;
uniform bool uOrthographic;
uniform vec3 uCameraForward;
uniform mat3 uEnvironmentFromWorld;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uNadir;
uniform vec3 uKeyDirection;
uniform vec3 uKeyColor;
uniform float uEnvironmentIntensity;
#ifdef FIXED_ENVIRONMENT_MAP
const bool uHasEnvironmentMap = FIXED_ENVIRONMENT_MAP;
#else
uniform bool uHasEnvironmentMap;
#endif
uniform sampler2DArray uEnvironmentMap;
uniform float uEnvironmentLevels;
uniform mat3 uTextureTransform;

vec3 toLinear(vec3 c)
{
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}

vec3 toSRGB(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}

vec2 textureUV()
{
    vec2 uv = (uTextureTransform * vec3(vUV, 1.0)).xy;
    return vec2(uv.x, 1.0 - uv.y);
}

// The studio: its prefiltered image, or a vertical gradient plus one soft key light,
// blurred by roughness.
vec3 environment(vec3 worldDirection, float blur)
{
    vec3 d = normalize(uEnvironmentFromWorld * worldDirection);
    if (uHasEnvironmentMap) {
        const float pi = 3.14159265;
        vec2 uv = vec2(0.5 + atan(d.x, -d.z) / (2.0 * pi), acos(clamp(d.y, -1.0, 1.0)) / pi);
        float level = clamp(blur, 0.0, 1.0) * (uEnvironmentLevels - 1.0);
        float lower = floor(level);
        vec3 a = texture(uEnvironmentMap, vec3(uv, lower)).rgb;
        vec3 b = texture(uEnvironmentMap, vec3(uv, min(lower + 1.0, uEnvironmentLevels - 1.0))).rgb;
        return mix(a, b, level - lower) * uEnvironmentIntensity;
    }
    vec3 gradient = d.y >= 0.0 ? mix(uHorizon, uZenith, pow(d.y, mix(0.6, 1.0, blur)))
                               : mix(uHorizon, uNadir, pow(-d.y, 0.5));
    float sharpness = mix(96.0, 1.5, blur);
    float key = pow(max(dot(d, normalize(uKeyDirection)), 0.0), sharpness) * mix(1.0, 0.35, blur);
    return (gradient + uKeyColor * key) * uEnvironmentIntensity;
}

vec2 environmentBRDF(float roughness, float nDotV)
{
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = roughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * nDotV)) * r.x + r.y;
    return vec2(-1.04, 1.04) * a004 + r.zw;
}

void main()
{
    vec4 base = uBaseColor;
    if (uHasBaseTexture) {
        vec4 t = texture(uBaseTexture, textureUV());
        base *= vec4(toLinear(t.rgb), t.a);
    }
    float alpha = uTransparent ? clamp(base.a * uOpacity, 0.0, 1.0) : 1.0;
    vec3 color;
    if (uUnlit) {
        color = base.rgb;
    } else {
        vec3 n = normalize(vNormal);
        vec3 v = uOrthographic ? -uCameraForward : normalize(uCameraPosition - vWorldPosition);
        if (!gl_FrontFacing)
            n = -n;
        float roughness = uRoughness;
        if (uHasRoughnessTexture)
            roughness *= texture(uRoughnessTexture, textureUV()).r;
        roughness = clamp(roughness, 0.03, 1.0);
        float nDotV = max(dot(n, v), 1e-4);
        vec3 f0 = mix(vec3(0.08 * uSpecular), base.rgb, uMetallic);
        vec3 fresnel = f0 + (max(vec3(1.0 - roughness), f0) - f0) * pow(1.0 - nDotV, 5.0);
        vec3 diffuse = (1.0 - fresnel) * (1.0 - uMetallic) * base.rgb * environment(n, 1.0);
        vec2 ab = environmentBRDF(roughness, nDotV);
        vec3 specular = environment(reflect(-v, n), roughness) * (f0 * ab.x + ab.y);
        color = diffuse + specular;
    }
    vec3 emissive = uEmissive;
    if (uHasEmissiveTexture)
        emissive *= toLinear(texture(uEmissiveTexture, textureUV()).rgb);
    color += emissive;
    fragColor = vec4(toSRGB(color) * alpha, alpha);
}
)";

Float3 linear(const Color &c)
{
    auto one = [](double v) { return float(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4)); };
    return { one(c.r), one(c.g), one(c.b) };
}

struct GpuMesh {
    std::weak_ptr<const Mesh3D> source;
    GLuint vertexArray = 0;
    GLuint buffers[2] = { 0, 0 };
    // Of the unskinned positions; a mesh never changes once built.
    Scene3DBounds bounds;
    // By submesh (first index and count): its flat convex outline, or none, once looked for.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::optional<std::vector<std::uint32_t>>> outlines;
};

struct GpuTexture {
    std::weak_ptr<const Scene3DTexture> source;
    GLuint name = 0;
};

struct GpuEnvironment {
    std::weak_ptr<const Scene3DEnvironmentMap> source;
    GLuint name = 0;
};

struct Frame {
    GLuint pixelBuffer = 0;
    // The size the pixel buffer was made for.
    QSize bufferSize;
    GLsync fence = nullptr;
    QSize size;
    // The part drawn, bottom-up as OpenGL counts rows; the rest is transparent.
    QRect drawn;
    // Scaled up on the CPU from the raster's part read back; otherwise `drawn` is read.
    std::shared_ptr<const Scene3DScaling> scaling;
    QRect read;
    bool complete = false;
    // Nothing to draw: the picture is the cleared target, transparent black, without
    // the software rasteriser clearing, resolving and reading millions of samples.
    bool blank = false;
};

// The software rasteriser works in tiles of this many pixels a side; a drawn part made of
// whole tiles rasterises each of its tiles as a full frame would.
constexpr int coverageTile = 64;

// Pixels, bottom-up, that `items` can cover in a frame of `size`: the hull of each
// item's projected mesh box, grown to whole tiles. The whole frame when an item is
// skinned (its vertices leave the bind pose's box), reaches behind the camera, or the
// numbers are not finite; empty when nothing lands inside the frame.
QRect coveredRect(const std::vector<std::pair<const Scene3DDrawItem *, Scene3DBounds>> &items,
    const Float4x4 &viewProjection, QSize size)
{
    const QRect whole(QPoint(0, 0), size);
    double left = std::numeric_limits<double>::infinity(), bottom = left;
    double right = -left, top = -left;
    for (const auto &[item, bounds] : items) {
        if (!item->joints.empty())
            return whole;
        if (bounds.isEmpty())
            continue;
        const Float4x4 m = viewProjection * item->world;
        for (int corner = 0; corner < 8; ++corner) {
            const double p[3] = { corner & 1 ? bounds.max.x : bounds.min.x, corner & 2 ? bounds.max.y : bounds.min.y,
                corner & 4 ? bounds.max.z : bounds.min.z };
            double clip[4];
            for (int r = 0; r < 4; ++r)
                clip[r] = double(m.at(r, 0)) * p[0] + double(m.at(r, 1)) * p[1] + double(m.at(r, 2)) * p[2]
                    + double(m.at(r, 3));
            // Clipping at the near plane would cut a shape that a hull of projected corners cannot bound.
            if (!(clip[3] > 1e-6) || !std::isfinite(clip[0]) || !std::isfinite(clip[1]))
                return whole;
            const double x = (clip[0] / clip[3] + 1) * 0.5 * size.width();
            const double y = (clip[1] / clip[3] + 1) * 0.5 * size.height();
            if (!std::isfinite(x) || !std::isfinite(y))
                return whole;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    }
    if (!(left <= right && bottom <= top))
        return {};
    // Two pixels more on each side cover any rounding in the GPU's own transform.
    const auto down
        = [](double v) { return int(std::floor(std::clamp(v - 2, -1.0, 1e9) / coverageTile)) * coverageTile; };
    const auto up = [](double v) { return int(std::ceil(std::clamp(v + 2, -1.0, 1e9) / coverageTile)) * coverageTile; };
    const QRect grown(QPoint(down(left), down(bottom)), QPoint(up(right) - 1, up(top) - 1));
    return grown.intersected(whole);
}

} // namespace

struct Scene3DRenderer::Private {
    ContextFactory contextFactory;
    bool contextTried = false;
    std::optional<Scene3DRenderError> contextError;
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    QOpenGLExtraFunctions *gl = nullptr;
    // One program each for lit items without and with a studio map and for unlit ones:
    // the software rasteriser pays for both sides of a branch on a uniform, so each
    // leaves out the sides it never takes; the pixels are those of the shared source.
    std::array<std::unique_ptr<QOpenGLShaderProgram>, 3> programs;
    // This frame's: the program bound, and those given the frame's uniforms.
    QOpenGLShaderProgram *boundProgram = nullptr;
    std::array<bool, 3> primed {};
    const Scene3DDrawList *frameList = nullptr;
    QOpenGLShaderProgram &programFor(std::size_t variant);
    // Render targets of the sizes used lately, most recent first: boards of different
    // sizes drawn in turn then reuse their targets instead of reallocating each frame.
    struct Targets {
        std::unique_ptr<QOpenGLFramebufferObject> multisampled;
        std::unique_ptr<QOpenGLFramebufferObject> resolved;
        int samples = 4;
    };
    std::vector<Targets> targets;
    static constexpr std::size_t maximumTargets = 4;
    // Full-size pictures that smaller rasters are scaled into, most recent first.
    std::vector<std::unique_ptr<QOpenGLFramebufferObject>> scaledTargets;
    // The driver's scaling from a raster size up to a picture size, as learnt; null while
    // not yet learnt or when it could not be, and the driver scales.
    struct KnownScaling {
        std::pair<QSize, QSize> sizes;
        int frames = 0;
        bool tried = false;
        std::shared_ptr<const Scene3DScaling> scaling;
    };
    std::vector<KnownScaling> scalings;
    static constexpr std::size_t maximumScalings = 8;
    // Learning costs about what the driver takes to scale a few frames: sizes that come
    // and go while a board is zoomed are left to it.
    static constexpr int framesBeforeLearning = 4;
    // A GPU scales a picture up for next to nothing; only a software rasteriser is worth
    // the CPU's doing it instead.
    bool softwareRasteriser = false;
    // Larger pictures are scaled by the driver, which may split its triangles there.
    static constexpr int maximumLearntSide = 4096;
    std::shared_ptr<const Scene3DScaling> scalingFor(QSize raster, QSize picture);
    std::shared_ptr<const Scene3DScaling> learnScaling(QSize raster, QSize picture);
    std::unordered_map<const Mesh3D *, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::unordered_map<const Scene3DEnvironmentMap *, GpuEnvironment> environments;
    std::map<std::uint64_t, Frame> frames;
    std::uint64_t nextTicket = 1;

    // On one thread: the three steps below in turn, tried once.
    bool ensureContext();
    bool createContext();
    bool createSurface();
    bool finishContext();
    // Records the failure; the context and surface are freed by the threads they belong to.
    bool fail();
    bool makeCurrent()
    {
        if (!context || !surface)
            return false;
        // Making it current again costs a round trip to the X server, and polls do it often.
        if (QOpenGLContext::currentContext() == context.get() && context->surface() == surface.get())
            return true;
        return context->makeCurrent(surface.get());
    }
    Targets *targetsFor(QSize size, int samples);
    QOpenGLFramebufferObject *scaledTargetFor(QSize size);
    GpuMesh *meshFor(const std::shared_ptr<const Mesh3D> &mesh);
    GLuint textureFor(const std::shared_ptr<const Scene3DTexture> &texture);
    GLuint environmentFor(const std::shared_ptr<const Scene3DEnvironmentMap> &map);
    void purgeCaches();
    void draw(const Scene3DDrawItem &item);
    void deleteFrame(Frame &frame);
    // Keeps a read frame's pixel buffer for the next frame of its size.
    void recycleFrame(Frame &frame);
    GLuint takePixelBuffer(QSize size);
    // Pixel buffers of read frames, most recent last.
    std::vector<std::pair<QSize, GLuint>> spareBuffers;
    static constexpr std::size_t maximumSpareBuffers = 2;
    // Of the last frame submitted: items left out, and items drawn only around a cover.
    std::size_t hiddenItems = 0;
    std::size_t partlyDrawnItems = 0;
    // Whether the software rasterisers were lowered after a finished frame.
    bool rasterisersLowered = false;
};

bool Scene3DRenderer::Private::createContext()
{
    {
        // One at a time in the process. Qt's offscreen platform opens its display connection
        // with the first context, without a lock: two first contexts made at once open two,
        // and the later closes the one the other still draws through.
        static std::mutex making;
        const std::lock_guard one(making);
        context = contextFactory ? contextFactory() : nullptr;
        if (context && !context->isValid())
            context->create();
    }
    if (!context || !context->isValid())
        return fail();
    // Mesa's software rasteriser starts its threads with each context; while an export
    // keeps them busy their wake-ups would otherwise push the main thread off its core.
    lowerPriorityOfThreadsNamed(QStringLiteral("llvmpipe"));
    const QSurfaceFormat format = context->format();
    if (std::pair(format.majorVersion(), format.minorVersion()) < std::pair(3, 3))
        return fail();
    return true;
}

bool Scene3DRenderer::Private::createSurface()
{
    if (contextError || !context)
        return false;
    surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(context->format());
    surface->create();
    return surface->isValid() || fail();
}

bool Scene3DRenderer::Private::finishContext()
{
    if (contextError || !surface || !makeCurrent())
        return contextError ? false : fail();
    gl = context->extraFunctions();
    if (const auto *name = reinterpret_cast<const char *>(gl->glGetString(GL_RENDERER)))
        softwareRasteriser = std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe");
    static const char *const fixed[3] = { "#define FIXED_UNLIT false\n#define FIXED_ENVIRONMENT_MAP false\n",
        "#define FIXED_UNLIT false\n#define FIXED_ENVIRONMENT_MAP true\n", "#define FIXED_UNLIT true\n" };
    for (std::size_t variant = 0; variant < programs.size(); ++variant) {
        auto &program = programs[variant];
        program = std::make_unique<QOpenGLShaderProgram>();
        // The defines go after the version line, which must come first.
        QByteArray fragment(fragmentShader);
        fragment.insert(fragment.indexOf('\n') + 1, fixed[variant]);
        if (program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertexShader)
            && program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) && program->link())
            continue;
        qCWarning(lcScene3D) << "Shader build failed:" << program->log();
        for (auto &built : programs)
            built.reset();
        context->doneCurrent();
        return fail();
    }
    return true;
}

QOpenGLShaderProgram &Scene3DRenderer::Private::programFor(std::size_t variant)
{
    QOpenGLShaderProgram &p = *programs[variant];
    if (boundProgram != &p) {
        p.bind();
        boundProgram = &p;
    }
    if (!primed[variant]) {
        primed[variant] = true;
        const Scene3DDrawList &list = *frameList;
        p.setUniformValue("uViewProjection", QMatrix4x4(list.viewProjection.transposed().m));
        p.setUniformValue("uCameraPosition", list.cameraPosition.x, list.cameraPosition.y, list.cameraPosition.z);
        p.setUniformValue("uCameraForward", list.cameraForward.x, list.cameraForward.y, list.cameraForward.z);
        p.setUniformValue("uOrthographic", list.orthographic);
        p.setUniformValue("uBaseTexture", 0);
        p.setUniformValue("uRoughnessTexture", 1);
        p.setUniformValue("uEmissiveTexture", 2);
        p.setUniformValue("uEnvironmentMap", 3);
    }
    return p;
}

bool Scene3DRenderer::Private::fail()
{
    gl = nullptr;
    contextError = Scene3DRenderError::contextUnavailable;
    // Every engine would meet the same missing driver: say it once per process.
    static std::atomic_bool reported = false;
    if (!reported.exchange(true))
        qCWarning(lcScene3D).noquote() << scene3DRenderErrorDescription(*contextError);
    return false;
}

bool Scene3DRenderer::Private::ensureContext()
{
    if (contextTried)
        return !contextError;
    contextTried = true;
    if (createContext() && createSurface() && finishContext())
        return true;
    surface.reset();
    context.reset();
    return false;
}

Scene3DRenderer::Private::Targets *Scene3DRenderer::Private::targetsFor(QSize size, int samples)
{
    const auto found = std::find_if(targets.begin(), targets.end(),
        [&](const Targets &t) { return t.multisampled->size() == size && t.samples == samples; });
    if (found != targets.end()) {
        std::rotate(targets.begin(), found, found + 1);
        return &targets.front();
    }
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setInternalTextureFormat(GL_RGBA8);
    format.setSamples(samples > 1 ? samples : 0);
    Targets made;
    made.samples = samples;
    made.multisampled = std::make_unique<QOpenGLFramebufferObject>(size, format);
    QOpenGLFramebufferObjectFormat plain;
    plain.setInternalTextureFormat(GL_RGBA8);
    made.resolved = std::make_unique<QOpenGLFramebufferObject>(size, plain);
    if (!made.multisampled->isValid() || !made.resolved->isValid())
        return nullptr;
    if (targets.size() >= maximumTargets)
        targets.pop_back();
    targets.insert(targets.begin(), std::move(made));
    return &targets.front();
}

QOpenGLFramebufferObject *Scene3DRenderer::Private::scaledTargetFor(QSize size)
{
    const auto found = std::find_if(
        scaledTargets.begin(), scaledTargets.end(), [&](const auto &target) { return target->size() == size; });
    if (found != scaledTargets.end()) {
        std::rotate(scaledTargets.begin(), found, found + 1);
        return scaledTargets.front().get();
    }
    QOpenGLFramebufferObjectFormat plain;
    plain.setInternalTextureFormat(GL_RGBA8);
    auto made = std::make_unique<QOpenGLFramebufferObject>(size, plain);
    if (!made->isValid())
        return nullptr;
    if (scaledTargets.size() >= maximumTargets)
        scaledTargets.pop_back();
    scaledTargets.insert(scaledTargets.begin(), std::move(made));
    return scaledTargets.front().get();
}

std::shared_ptr<const Scene3DScaling> Scene3DRenderer::Private::scalingFor(QSize raster, QSize picture)
{
    if (!softwareRasteriser)
        return nullptr;
    const auto sizes = std::pair(raster, picture);
    auto found = std::find_if(
        scalings.begin(), scalings.end(), [&](const KnownScaling &known) { return known.sizes == sizes; });
    if (found == scalings.end()) {
        if (scalings.size() >= maximumScalings)
            scalings.erase(scalings.begin());
        scalings.emplace_back().sizes = sizes;
        found = std::prev(scalings.end());
    }
    KnownScaling &known = *found;
    if (!known.tried && ++known.frames >= framesBeforeLearning) {
        known.tried = true;
        if (scene3DScalingLearnable(raster, picture) && picture.width() <= maximumLearntSide
            && picture.height() <= maximumLearntSide)
            known.scaling = learnScaling(raster, picture);
    }
    return known.scaling;
}

std::shared_ptr<const Scene3DScaling> Scene3DRenderer::Private::learnScaling(QSize raster, QSize picture)
{
    QOpenGLFramebufferObjectFormat plain;
    plain.setInternalTextureFormat(GL_RGBA8);
    QOpenGLFramebufferObject from(raster, plain);
    QOpenGLFramebufferObject *to = scaledTargetFor(picture);
    if (!from.isValid() || !to)
        return nullptr;
    // The same numbers every run, so that what is learnt never depends on luck.
    std::mt19937 random(20261231);
    const int rasterWidth = raster.width(), rasterHeight = raster.height();
    const auto upload = [&](const std::vector<std::uint8_t> &bytes, QRect part) {
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, rasterWidth);
        gl->glPixelStorei(GL_UNPACK_SKIP_PIXELS, part.x());
        gl->glPixelStorei(GL_UNPACK_SKIP_ROWS, part.y());
        gl->glTexSubImage2D(
            GL_TEXTURE_2D, 0, part.x(), part.y(), part.width(), part.height(), GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    };
    // `edges`: random pixels only along the raster's edges, all the outer lines of the
    // picture read; `alternating`: dark and light in turn there, so that neighbours differ
    // by half the range at least and every weight shows. Otherwise random everywhere.
    const auto randomRaster = [&](bool edges, bool alternating) {
        std::vector<std::uint8_t> bytes(std::size_t(rasterWidth) * rasterHeight * 4);
        const auto fill = [&](int x, int y, bool light) {
            const std::uint32_t word = random();
            for (int c = 0; c < 4; ++c) {
                const auto value = std::uint8_t(word >> (8 * c));
                bytes[(std::size_t(y) * rasterWidth + x) * 4 + std::size_t(c)]
                    = alternating ? std::uint8_t(light ? 192 + value % 64 : value % 64) : value;
            }
        };
        const bool lightFirst = random() & 1;
        const std::array<QRect, 4> lines { QRect(0, 0, rasterWidth, 1), QRect(0, rasterHeight - 1, rasterWidth, 1),
            QRect(0, 0, 1, rasterHeight), QRect(rasterWidth - 1, 0, 1, rasterHeight) };
        if (edges) {
            for (const QRect &line : lines)
                for (int y = line.top(); y <= line.bottom(); ++y)
                    for (int x = line.left(); x <= line.right(); ++x)
                        fill(x, y, ((x + y) % 2 == 0) == lightFirst);
        } else {
            for (int y = 0; y < rasterHeight; ++y)
                for (int x = 0; x < rasterWidth; ++x)
                    fill(x, y, false);
        }
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D, from.texture());
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (edges) {
            for (const QRect &line : lines)
                upload(bytes, line);
        } else {
            upload(bytes, QRect(QPoint(0, 0), raster));
        }
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl->glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        gl->glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        return bytes;
    };
    // As a frame scales, with the scissor keeping the work to `part`.
    const auto scale = [&](QRect part) {
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(part.x(), part.y(), part.width(), part.height());
        QOpenGLFramebufferObject::blitFramebuffer(
            to, QRect(QPoint(0, 0), picture), &from, QRect(QPoint(0, 0), raster), GL_COLOR_BUFFER_BIT, GL_LINEAR);
        gl->glDisable(GL_SCISSOR_TEST);
    };
    const auto read = [&](QRect part) {
        std::vector<std::uint8_t> bytes(std::size_t(part.width()) * part.height() * 4);
        to->bind();
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl->glReadPixels(part.x(), part.y(), part.width(), part.height(), GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        to->release();
        return bytes;
    };
    const auto scaled = [&](QRect part) {
        scale(part);
        return read(part);
    };
    const int width = picture.width(), height = picture.height();
    // Sixteen frames, half of them dark and light in turn, tell every weight and every
    // column apart in practice; the learning fails, and the driver scales, when they do not.
    std::vector<Scene3DScaleSample> samples(16);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        Scene3DScaleSample &sample = samples[k];
        sample.raster = randomRaster(true, k % 2 == 0);
        // All four scaled before any is read, so that the driver is waited for once.
        const std::array<QRect, 4> lines { QRect(0, 0, width, 1), QRect(0, height - 1, width, 1),
            QRect(0, 0, 1, height), QRect(width - 1, 0, 1, height) };
        for (const QRect &line : lines)
            scale(line);
        sample.bottom = read(lines[0]);
        sample.top = read(lines[1]);
        sample.left = read(lines[2]);
        sample.right = read(lines[3]);
    }
    std::optional<Scene3DScaling> learnt = scene3DLearnScaling(raster, picture, samples);
    if (!learnt)
        return nullptr;
    // A frame more, across the middle both ways where the triangles meet, must come out
    // the same from the CPU to the bit.
    const std::vector<std::uint8_t> check = randomRaster(false, false);
    const QRect whole(QPoint(0, 0), raster);
    QImage cpu(picture, QImage::Format_ARGB32_Premultiplied);
    if (cpu.isNull())
        return nullptr;
    for (QRect band : { QRect(0, height / 2 - 2, width, 4), QRect(width / 2 - 2, 0, 4, height) }) {
        band = band.intersected(QRect(QPoint(0, 0), picture));
        const std::vector<std::uint8_t> driver = scaled(band);
        scene3DScaleUp(*learnt, check.data(), whole, band, cpu);
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const auto *line = reinterpret_cast<const std::uint32_t *>(cpu.constScanLine(height - 1 - y));
            const std::uint8_t *row = driver.data() + std::size_t(y - band.top()) * band.width() * 4;
            for (int x = 0; x < band.width(); ++x) {
                const std::uint8_t *p = row + std::size_t(x) * 4;
                const std::uint32_t word = std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16
                    | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]);
                if (line[band.left() + x] != word)
                    return nullptr;
            }
        }
    }
    return std::make_shared<const Scene3DScaling>(std::move(*learnt));
}

GpuMesh *Scene3DRenderer::Private::meshFor(const std::shared_ptr<const Mesh3D> &mesh)
{
    auto it = meshes.find(mesh.get());
    if (it != meshes.end() && it->second.source.lock() == mesh)
        return &it->second;
    if (it != meshes.end()) { // an address reused by a newer mesh
        gl->glDeleteVertexArrays(1, &it->second.vertexArray);
        gl->glDeleteBuffers(2, it->second.buffers);
        meshes.erase(it);
    }
    GpuMesh gpu;
    gpu.source = mesh;
    gpu.bounds = mesh->bounds();
    std::vector<float> vertices;
    vertices.reserve(mesh->positions.size() * floatsPerVertex);
    const Mesh3DSkin *skin = mesh->skin ? &*mesh->skin : nullptr;
    for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
        const Float3 p = mesh->positions[i];
        const Float3 n = i < mesh->normals.size() ? mesh->normals[i] : Float3 { 0, 0, 1 };
        const Float2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Float2 {};
        vertices.insert(vertices.end(), { p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y });
        std::array<std::uint8_t, 4> joints {};
        Float4 weights { 1, 0, 0, 0 };
        if (skin && i < skin->jointIndices.size() && i < skin->jointWeights.size()) {
            joints = skin->jointIndices[i];
            weights = skin->jointWeights[i];
            for (std::size_t k = 0; k < 4; ++k)
                if (joints[k] >= std::min(maximumJoints, skin->jointNames.size()))
                    joints[k] = 0;
        }
        vertices.insert(vertices.end(),
            { float(joints[0]), float(joints[1]), float(joints[2]), float(joints[3]), weights.x, weights.y, weights.z,
                weights.w });
    }
    gl->glGenVertexArrays(1, &gpu.vertexArray);
    gl->glGenBuffers(2, gpu.buffers);
    gl->glBindVertexArray(gpu.vertexArray);
    gl->glBindBuffer(GL_ARRAY_BUFFER, gpu.buffers[0]);
    gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.buffers[1]);
    gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->indices.size() * sizeof(std::uint32_t)),
        mesh->indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = floatsPerVertex * sizeof(float);
    const GLint sizes[5] = { 3, 3, 2, 4, 4 };
    std::size_t offset = 0;
    for (GLuint attribute = 0; attribute < 5; ++attribute) {
        gl->glEnableVertexAttribArray(attribute);
        gl->glVertexAttribPointer(
            attribute, sizes[attribute], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void *>(offset * sizeof(float)));
        offset += std::size_t(sizes[attribute]);
    }
    gl->glBindVertexArray(0);
    return &(meshes[mesh.get()] = gpu);
}

GLuint Scene3DRenderer::Private::textureFor(const std::shared_ptr<const Scene3DTexture> &texture)
{
    if (!texture || texture->image().isNull())
        return 0;
    if (const auto it = textures.find(texture->id()); it != textures.end())
        return it->second.name;
    // Row 0 of the image goes first, so the shader flips v to put v = 1 at the top.
    const QImage image = texture->image().convertToFormat(QImage::Format_RGBA8888);
    GpuTexture gpu;
    gpu.source = texture;
    gl->glGenTextures(1, &gpu.name);
    gl->glBindTexture(GL_TEXTURE_2D, gpu.name);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(image.bytesPerLine() / 4));
    gl->glTexImage2D(
        GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl->glGenerateMipmap(GL_TEXTURE_2D);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    textures[texture->id()] = gpu;
    return gpu.name;
}

GLuint Scene3DRenderer::Private::environmentFor(const std::shared_ptr<const Scene3DEnvironmentMap> &map)
{
    if (!map)
        return 0;
    if (const auto it = environments.find(map.get()); it != environments.end()) {
        if (it->second.source.lock() == map)
            return it->second.name;
        gl->glDeleteTextures(1, &it->second.name); // an address reused by a newer map
        environments.erase(it);
    }
    constexpr int w = Scene3DEnvironmentMap::levelWidth, h = Scene3DEnvironmentMap::levelHeight;
    std::vector<float> texels;
    texels.reserve(std::size_t(w * h * 3 * Scene3DEnvironmentMap::levelCount));
    for (int level = 0; level < Scene3DEnvironmentMap::levelCount; ++level)
        for (const Float3 &c : map->level(level))
            texels.insert(texels.end(), { c.x, c.y, c.z });
    GpuEnvironment gpu;
    gpu.source = map;
    gl->glGenTextures(1, &gpu.name);
    gl->glBindTexture(GL_TEXTURE_2D_ARRAY, gpu.name);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row 0 (the +y pole) is uploaded first, at t = 0, as the shader samples it.
    gl->glTexImage3D(
        GL_TEXTURE_2D_ARRAY, 0, GL_RGB16F, w, h, Scene3DEnvironmentMap::levelCount, 0, GL_RGB, GL_FLOAT, texels.data());
    gl->glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl->glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    environments[map.get()] = gpu;
    return gpu.name;
}

void Scene3DRenderer::Private::purgeCaches()
{
    for (auto it = environments.begin(); it != environments.end();) {
        if (it->second.source.expired()) {
            gl->glDeleteTextures(1, &it->second.name);
            it = environments.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired()) {
            gl->glDeleteVertexArrays(1, &it->second.vertexArray);
            gl->glDeleteBuffers(2, it->second.buffers);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.source.expired()) {
            gl->glDeleteTextures(1, &it->second.name);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

void Scene3DRenderer::Private::draw(const Scene3DDrawItem &item)
{
    GpuMesh *mesh = meshFor(item.mesh);
    const Scene3DEnvironment &e = item.light.environment;
    const GLuint environmentMap = environmentFor(e.map);
    const bool unlit = std::holds_alternative<UnlitMaterial>(item.material);
    QOpenGLShaderProgram &p = programFor(unlit ? 2 : environmentMap ? 1 : 0);

    p.setUniformValue("uModel", QMatrix4x4(item.world.transposed().m));
    const Float4x4 normal = item.world.inverted().transposed();
    float normal3[9];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            normal3[c * 3 + r] = normal.at(r, c);
    gl->glUniformMatrix3fv(p.uniformLocation("uNormalMatrix"), 1, GL_FALSE, normal3);

    const Float4x4 &env = item.environmentFromWorld;
    float env3[9];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            env3[c * 3 + r] = env.at(r, c);
    gl->glUniformMatrix3fv(p.uniformLocation("uEnvironmentFromWorld"), 1, GL_FALSE, env3);
    p.setUniformValue("uZenith", e.zenithColor.x, e.zenithColor.y, e.zenithColor.z);
    p.setUniformValue("uHorizon", e.horizonColor.x, e.horizonColor.y, e.horizonColor.z);
    p.setUniformValue("uNadir", e.nadirColor.x, e.nadirColor.y, e.nadirColor.z);
    p.setUniformValue("uKeyDirection", e.keyLightDirection.x, e.keyLightDirection.y, e.keyLightDirection.z);
    p.setUniformValue("uKeyColor", e.keyLightColor.x, e.keyLightColor.y, e.keyLightColor.z);
    p.setUniformValue("uEnvironmentIntensity", std::exp2(item.light.intensityExponent) * item.environmentWeight);
    gl->glActiveTexture(GL_TEXTURE3);
    gl->glBindTexture(GL_TEXTURE_2D_ARRAY, environmentMap);
    p.setUniformValue("uHasEnvironmentMap", environmentMap != 0);
    p.setUniformValue("uEnvironmentLevels", float(Scene3DEnvironmentMap::levelCount));

    const bool skinned = !item.joints.empty();
    p.setUniformValue("uSkinned", skinned);
    if (skinned) {
        std::vector<float> packed;
        for (const Float4x4 &joint : item.joints)
            packed.insert(packed.end(), std::begin(joint.m), std::end(joint.m));
        gl->glUniformMatrix4fv(p.uniformLocation("uJoints"), GLsizei(item.joints.size()), GL_FALSE, packed.data());
    }

    Scene3DFaceCulling culling = Scene3DFaceCulling::back;
    bool transparent = false;
    GLuint base = 0, roughness = 0, emissive = 0;
    std::visit(
        [&](const auto &m) {
            using M = std::decay_t<decltype(m)>;
            culling = m.faceCulling;
            const Scene3DTextureTransform &t = m.textureTransform;
            const float c = std::cos(t.rotation), s = std::sin(t.rotation);
            const float uv[9]
                = { c * t.scale.x, s * t.scale.x, 0, -s * t.scale.y, c * t.scale.y, 0, t.offset.x, t.offset.y, 1 };
            gl->glUniformMatrix3fv(p.uniformLocation("uTextureTransform"), 1, GL_FALSE, uv);
            transparent = m.blending == Scene3DBlending::transparent;
            p.setUniformValue("uOpacity", m.opacity);
            if constexpr (std::is_same_v<M, UnlitMaterial>) {
                const Float3 c = linear(m.color);
                p.setUniformValue("uUnlit", true);
                p.setUniformValue("uBaseColor", c.x, c.y, c.z, float(m.color.a));
                base = textureFor(m.texture);
                p.setUniformValue("uEmissive", 0.f, 0.f, 0.f);
            } else {
                const Float3 c = linear(m.baseColor);
                const Float3 glow = linear(m.emissiveColor) * m.emissiveIntensity;
                p.setUniformValue("uUnlit", false);
                p.setUniformValue("uBaseColor", c.x, c.y, c.z, float(m.baseColor.a));
                p.setUniformValue("uMetallic", m.metallic);
                p.setUniformValue("uRoughness", m.roughness);
                p.setUniformValue("uSpecular", m.specular);
                p.setUniformValue("uEmissive", glow.x, glow.y, glow.z);
                base = textureFor(m.baseColorTexture);
                roughness = textureFor(m.roughnessTexture);
                emissive = textureFor(m.emissiveTexture);
            }
        },
        item.material);
    p.setUniformValue("uTransparent", transparent);
    const GLuint units[3] = { base, roughness, emissive };
    const char *const flags[3] = { "uHasBaseTexture", "uHasRoughnessTexture", "uHasEmissiveTexture" };
    for (GLuint unit = 0; unit < 3; ++unit) {
        gl->glActiveTexture(GL_TEXTURE0 + unit);
        gl->glBindTexture(GL_TEXTURE_2D, units[unit]);
        p.setUniformValue(flags[unit], units[unit] != 0);
    }

    if (culling == Scene3DFaceCulling::none) {
        gl->glDisable(GL_CULL_FACE);
    } else {
        gl->glEnable(GL_CULL_FACE);
        gl->glCullFace(culling == Scene3DFaceCulling::back ? GL_BACK : GL_FRONT);
    }
    // A mirroring transform turns the winding over.
    const Float3 x = item.world.transformVector({ 1, 0, 0 }), y = item.world.transformVector({ 0, 1, 0 }),
                 z = item.world.transformVector({ 0, 0, 1 });
    gl->glFrontFace(x.cross(y).dot(z) < 0 ? GL_CW : GL_CCW);
    gl->glDepthMask(transparent ? GL_FALSE : GL_TRUE);

    gl->glBindVertexArray(mesh->vertexArray);
    gl->glDrawElements(GL_TRIANGLES, GLsizei(item.submesh.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<void *>(std::uintptr_t(item.submesh.firstIndex) * sizeof(std::uint32_t)));
}

void Scene3DRenderer::Private::recycleFrame(Frame &frame)
{
    if (frame.fence)
        gl->glDeleteSync(frame.fence);
    if (frame.pixelBuffer) {
        if (spareBuffers.size() >= maximumSpareBuffers) {
            gl->glDeleteBuffers(1, &spareBuffers.front().second);
            spareBuffers.erase(spareBuffers.begin());
        }
        spareBuffers.emplace_back(frame.bufferSize, frame.pixelBuffer);
    }
    frame = {};
}

GLuint Scene3DRenderer::Private::takePixelBuffer(QSize size)
{
    const auto found = std::find_if(
        spareBuffers.rbegin(), spareBuffers.rend(), [&](const auto &spare) { return spare.first == size; });
    if (found != spareBuffers.rend()) {
        const GLuint buffer = found->second;
        spareBuffers.erase(std::next(found).base());
        return buffer;
    }
    GLuint buffer = 0;
    gl->glGenBuffers(1, &buffer);
    gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    gl->glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(size.width()) * size.height() * 4, nullptr, GL_STREAM_READ);
    gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return buffer;
}

void Scene3DRenderer::Private::deleteFrame(Frame &frame)
{
    if (frame.fence)
        gl->glDeleteSync(frame.fence);
    if (frame.pixelBuffer)
        gl->glDeleteBuffers(1, &frame.pixelBuffer);
    frame = {};
}

Scene3DRenderer::Scene3DRenderer()
    : Scene3DRenderer([] {
        auto context = std::make_unique<QOpenGLContext>();
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        context->setFormat(format);
        return context;
    })
{
}

Scene3DRenderer::Scene3DRenderer(ContextFactory contextFactory)
    : d(std::make_unique<Private>())
{
    d->contextFactory = std::move(contextFactory);
}

Scene3DRenderer::~Scene3DRenderer()
{
    releaseGpu();
}

bool Scene3DRenderer::createContext()
{
    d->contextTried = true;
    return d->createContext();
}

bool Scene3DRenderer::createSurface()
{
    return d->createSurface();
}

bool Scene3DRenderer::finishContext()
{
    return d->finishContext();
}

void Scene3DRenderer::releaseSurface()
{
    d->surface.reset();
}

void Scene3DRenderer::releaseGpu()
{
    if (!d->makeCurrent()) {
        d->context.reset();
        return;
    }
    for (auto &[ticket, frame] : d->frames)
        d->deleteFrame(frame);
    for (auto &[size, buffer] : d->spareBuffers)
        d->gl->glDeleteBuffers(1, &buffer);
    for (auto &[key, mesh] : d->meshes) {
        d->gl->glDeleteVertexArrays(1, &mesh.vertexArray);
        d->gl->glDeleteBuffers(2, mesh.buffers);
    }
    for (auto &[key, texture] : d->textures)
        d->gl->glDeleteTextures(1, &texture.name);
    for (auto &[key, environment] : d->environments)
        d->gl->glDeleteTextures(1, &environment.name);
    d->meshes.clear();
    d->textures.clear();
    d->environments.clear();
    d->frames.clear();
    d->spareBuffers.clear();
    d->targets.clear();
    d->scaledTargets.clear();
    for (auto &program : d->programs)
        program.reset();
    d->context->doneCurrent();
    d->context.reset();
    d->gl = nullptr;
}

void Scene3DRenderer::releaseSpareMemory()
{
    if (!d->makeCurrent())
        return;
    QOpenGLExtraFunctions &gl = *d->gl;
    // The context's bindings hold on to the last frame's textures and target, which the
    // driver would otherwise keep after they are deleted.
    for (GLenum unit = 0; unit < 4; ++unit) {
        gl.glActiveTexture(GL_TEXTURE0 + unit);
        gl.glBindTexture(GL_TEXTURE_2D, 0);
        gl.glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    }
    gl.glActiveTexture(GL_TEXTURE0);
    QOpenGLFramebufferObject::bindDefault();
    // A clear makes the driver take the default framebuffer as its target now.
    gl.glClear(GL_COLOR_BUFFER_BIT);
    // Textures and meshes of boards that have gone would otherwise wait for the next frame.
    d->purgeCaches();
    for (auto &[size, buffer] : d->spareBuffers)
        gl.glDeleteBuffers(1, &buffer);
    d->spareBuffers.clear();
    d->targets.clear();
    d->scaledTargets.clear();
    gl.glFinish();
}

std::size_t Scene3DRenderer::spareBufferBytes() const
{
    std::size_t bytes = 0;
    for (const auto &[size, buffer] : d->spareBuffers)
        bytes += std::size_t(size.width()) * std::size_t(size.height()) * 4;
    return bytes;
}

std::size_t Scene3DRenderer::keptFrameBytes() const
{
    std::size_t bytes = spareBufferBytes();
    for (const Private::Targets &targets : d->targets) {
        const QSize size = targets.multisampled->size();
        const std::size_t pixels = std::size_t(size.width()) * std::size_t(size.height());
        // The samples of colour and of depth-stencil, and the resolved colour.
        bytes += pixels * 4 * std::size_t(targets.samples) * 2 + pixels * 4;
    }
    for (const auto &target : d->scaledTargets)
        bytes += std::size_t(target->width()) * std::size_t(target->height()) * 4;
    return bytes;
}

std::size_t Scene3DRenderer::hiddenItemsOfLastFrame() const
{
    return d->hiddenItems;
}

std::size_t Scene3DRenderer::partlyDrawnItemsOfLastFrame() const
{
    return d->partlyDrawnItems;
}

std::size_t Scene3DRenderer::gpuTextureCount() const
{
    return d->textures.size();
}

std::optional<Scene3DRenderError> Scene3DRenderer::contextError() const
{
    return d->contextError;
}

std::variant<Scene3DRenderTicket, Scene3DRenderError> Scene3DRenderer::submit(
    const Scene3DEntity &root, const Scene3DEntity &camera, QSize pixelSize)
{
    auto list = Scene3DDrawList::build(root, camera, pixelSize);
    if (const auto *error = std::get_if<Scene3DRenderError>(&list))
        return *error;
    return submit(std::get<Scene3DDrawList>(list));
}

std::variant<Scene3DRenderTicket, Scene3DRenderError> Scene3DRenderer::submit(const Scene3DDrawList &list)
{
    const QSize pixelSize = list.pixelSize;
    if (pixelSize.width() < 1 || pixelSize.height() < 1)
        return Scene3DRenderError::invalidSize;
    if (!d->ensureContext() || !d->makeCurrent())
        return Scene3DRenderError::contextUnavailable;
    // A picture shown smaller than its size is drawn at the size shown and scaled up.
    const QSize raster = list.rasterSize.isValid() && list.rasterSize.width() <= pixelSize.width()
            && list.rasterSize.height() <= pixelSize.height()
        ? list.rasterSize
        : pixelSize;
    const bool scaled = raster != pixelSize;
    Private::Targets *targets = d->targetsFor(raster, std::clamp(list.samples, 1, 4));
    QOpenGLFramebufferObject *picture = scaled ? d->scaledTargetFor(pixelSize) : nullptr;
    if (!targets || (scaled && !picture))
        return Scene3DRenderError::framebufferUnavailable;
    if (!scaled)
        picture = targets->resolved.get();
    QOpenGLExtraFunctions &gl = *d->gl;
    d->purgeCaches();
    d->hiddenItems = 0;
    d->partlyDrawnItems = 0;

    // The meshes go up first: their bounds, kept with their GPU copies, tell what the frame can cover.
    std::vector<std::pair<const Scene3DDrawItem *, Scene3DBounds>> bounded;
    bounded.reserve(list.items.size());
    for (const Scene3DDrawItem &item : list.items)
        bounded.emplace_back(&item, d->meshFor(item.mesh)->bounds);
    // Outside it every pixel stays transparent black, so the software rasteriser need not
    // clear, resolve and read the whole board when a device covers part of it.
    const QRect drawn = coveredRect(bounded, list.viewProjection, pixelSize);

    const Scene3DRenderTicket ticket { d->nextTicket++ };
    if (drawn.isEmpty()) {
        Frame frame;
        frame.size = pixelSize;
        frame.complete = true;
        frame.blank = true;
        d->frames[ticket.value] = frame;
        return ticket;
    }
    // The raster's part under the drawn part, a pixel wider on every side so that scaling
    // up reads no pixel left from an earlier frame.
    QRect rasterDrawn = drawn;
    if (scaled) {
        const double sx = double(raster.width()) / pixelSize.width();
        const double sy = double(raster.height()) / pixelSize.height();
        rasterDrawn = QRect(QPoint(int(std::floor(drawn.left() * sx)) - 1, int(std::floor(drawn.top() * sy)) - 1),
            QPoint(int(std::ceil((drawn.right() + 1) * sx)), int(std::ceil((drawn.bottom() + 1) * sy))))
                          .intersected(QRect(QPoint(0, 0), raster));
    }

    // Scaled up on the CPU, as the driver would, when its scaling is known and reads only
    // the part of the raster this frame draws.
    std::shared_ptr<const Scene3DScaling> scaling = scaled ? d->scalingFor(raster, pixelSize) : nullptr;
    if (scaling && !scene3DScalingReadsWithin(*scaling, drawn, rasterDrawn))
        scaling.reset();

    targets->multisampled->bind();
    gl.glViewport(0, 0, raster.width(), raster.height());
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glScissor(rasterDrawn.x(), rasterDrawn.y(), rasterDrawn.width(), rasterDrawn.height());
    gl.glClearColor(0, 0, 0, 0);
    gl.glDepthMask(GL_TRUE);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LEQUAL);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    const auto outlineOf = [&](std::size_t index) -> const std::vector<std::uint32_t> * {
        const Scene3DDrawItem &item = list.items[index];
        GpuMesh *mesh = d->meshFor(item.mesh);
        const auto key = std::pair(item.submesh.firstIndex, item.submesh.indexCount);
        auto found = mesh->outlines.find(key);
        if (found == mesh->outlines.end())
            found = mesh->outlines.emplace(key, scene3DFlatConvexOutline(*item.mesh, item.submesh)).first;
        return found->second ? &*found->second : nullptr;
    };
    // An item wholly behind a later opaque piece (a device's parts behind its screen) would
    // be shaded only to be painted over; one behind its plane is drawn only around it.
    const std::vector<bool> hidden = scene3DHiddenItems(list, raster, outlineOf);
    const Scene3DCoveredParts covered = scene3DCoveredParts(list, raster, outlineOf);
    std::vector<std::vector<QRect>> around(covered.covers.size());
    d->frameList = &list;
    d->primed = {};
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        if (hidden[i]) {
            ++d->hiddenItems;
        } else if (const int cover = covered.drawnAround[i]; cover >= 0) {
            ++d->partlyDrawnItems;
            auto &parts = around[std::size_t(cover)];
            if (parts.empty())
                parts = scene3DOutsideBands(rasterDrawn, covered.bands[std::size_t(cover)]);
            for (const QRect &part : parts) {
                if (!part.intersects(covered.reach[i]))
                    continue;
                gl.glScissor(part.x(), part.y(), part.width(), part.height());
                d->draw(list.items[i]);
            }
            gl.glScissor(rasterDrawn.x(), rasterDrawn.y(), rasterDrawn.width(), rasterDrawn.height());
        } else {
            d->draw(list.items[i]);
        }
    }
    gl.glBindVertexArray(0);
    if (d->boundProgram)
        d->boundProgram->release();
    d->boundProgram = nullptr;
    d->frameList = nullptr;
    gl.glDepthMask(GL_TRUE);
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_SCISSOR_TEST);

    QOpenGLFramebufferObject::blitFramebuffer(targets->resolved.get(), rasterDrawn, targets->multisampled.get(),
        rasterDrawn, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scaled && !scaling) {
        // Whole to whole keeps the geometry exact; the scissor keeps the work to the drawn part.
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(drawn.x(), drawn.y(), drawn.width(), drawn.height());
        QOpenGLFramebufferObject::blitFramebuffer(picture, QRect(QPoint(0, 0), pixelSize), targets->resolved.get(),
            QRect(QPoint(0, 0), raster), GL_COLOR_BUFFER_BIT, GL_LINEAR);
        gl.glDisable(GL_SCISSOR_TEST);
    }

    // The copy into a pixel buffer runs on the GPU; the fence tells when it is done.
    Frame frame;
    frame.size = pixelSize;
    frame.drawn = drawn;
    frame.scaling = scaling;
    frame.read = scaling ? rasterDrawn : drawn;
    QOpenGLFramebufferObject *readFrom = scaling ? targets->resolved.get() : picture;
    // Of the whole size of what is read whatever part is, so one buffer serves every frame of a size.
    frame.bufferSize = scaling ? raster : pixelSize;
    frame.pixelBuffer = d->takePixelBuffer(frame.bufferSize);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, frame.pixelBuffer);
    readFrom->bind();
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.glReadPixels(
        frame.read.x(), frame.read.y(), frame.read.width(), frame.read.height(), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    readFrom->release();
    frame.fence = gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl.glFlush();

    d->frames[ticket.value] = frame;
    return ticket;
}

Scene3DFrameState Scene3DRenderer::poll(Scene3DRenderTicket ticket, std::uint64_t timeoutNanoseconds)
{
    const auto it = d->frames.find(ticket.value);
    if (it == d->frames.end())
        return Scene3DFrameState::unknown;
    Frame &frame = it->second;
    if (frame.complete)
        return Scene3DFrameState::complete;
    if (!d->makeCurrent())
        return Scene3DFrameState::pending;
    const GLenum status = d->gl->glClientWaitSync(frame.fence, GL_SYNC_FLUSH_COMMANDS_BIT, timeoutNanoseconds);
    if (status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED) {
        frame.complete = true;
        // Mesa names its rasterisers only once they run, which on a busy machine can be
        // after the context was made: the first finished frame has certainly run them.
        if (!d->rasterisersLowered) {
            d->rasterisersLowered = true;
            lowerPriorityOfThreadsNamed(QStringLiteral("llvmpipe"));
        }
        d->gl->glDeleteSync(frame.fence);
        frame.fence = nullptr;
        return Scene3DFrameState::complete;
    }
    return Scene3DFrameState::pending;
}

std::optional<QImage> Scene3DRenderer::readback(Scene3DRenderTicket ticket)
{
    QImage image;
    if (!readback(ticket, image))
        return std::nullopt;
    return image;
}

bool Scene3DRenderer::readback(Scene3DRenderTicket ticket, QImage &into)
{
    if (poll(ticket) != Scene3DFrameState::complete)
        return false;
    Frame &frame = d->frames[ticket.value];
    if (frame.blank) {
        // The shared transparent picture: writing a board's worth of zeros, and compositing
        // them, cost every board without a device as much as drawing one.
        into = Scene3DPictureBuffers::blank(frame.size);
        d->frames.erase(ticket.value);
        return !into.isNull();
    }
    QOpenGLExtraFunctions &gl = *d->gl;
    const int width = frame.size.width(), height = frame.size.height();
    const QRect drawn = frame.drawn;
    const qsizetype bytes = qsizetype(frame.read.width()) * frame.read.height() * 4;
    bool read = false;
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, frame.pixelBuffer);
    if (const void *data = gl.glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, bytes, GL_MAP_READ_BIT)) {
        // Only a picture of another size or format, or one shared with another owner (a
        // blank among them), costs an allocation; otherwise its pixels are overwritten in place.
        if (into.size() != frame.size || into.format() != QImage::Format_ARGB32_Premultiplied || !into.isDetached())
            into = QImage(frame.size, QImage::Format_ARGB32_Premultiplied);
        if (!into.isNull() && frame.scaling) {
            scene3DScaleUp(*frame.scaling, static_cast<const std::uint8_t *>(data), frame.read, drawn, into);
            read = true;
        } else if (!into.isNull()) {
            // OpenGL rows run bottom-up and hold R, G, B, A bytes; ARGB32 words hold B, G, R, A.
            const auto *source = static_cast<const std::uint32_t *>(data);
            for (int y = 0; y < height; ++y) {
                auto *to = reinterpret_cast<std::uint32_t *>(into.scanLine(y));
                const int row = height - 1 - y;
                if (row < drawn.top() || row > drawn.bottom()) {
                    std::fill(to, to + width, 0u);
                    continue;
                }
                const std::uint32_t *from = source + qsizetype(row - drawn.top()) * drawn.width();
                std::fill(to, to + drawn.left(), 0u);
                for (int x = 0; x < drawn.width(); ++x) {
                    const std::uint32_t p = qFromLittleEndian(from[x]);
                    to[drawn.left() + x] = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
                }
                std::fill(to + drawn.left() + drawn.width(), to + width, 0u);
            }
            read = true;
        }
        gl.glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    d->recycleFrame(frame);
    d->frames.erase(ticket.value);
    return read;
}

void Scene3DRenderer::release(Scene3DRenderTicket ticket)
{
    const auto it = d->frames.find(ticket.value);
    if (it == d->frames.end())
        return;
    if (d->makeCurrent())
        d->recycleFrame(it->second);
    d->frames.erase(it);
}
