/*
 * Keeps a picture in memory as rows of 32-bit pixels, bottom row first, and fills it from a size
 * and colour, a pixel span or an encoded image. Load reads a file and passes its bytes to
 * LoadImage, which decodes them with stb_image. Resize and LoadImage raise m_Version whenever they
 * replace the pixels. Loading errors go to the caller's string if there is one, otherwise to the
 * log.
 */
#include "engine/render/Texture2D.h"

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Register.h"

// The one place stb_image's implementation is compiled into the engine.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include "stb_image.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace fl {

namespace {
// Images bigger than this are refused rather than risking huge allocations from a corrupt header.
constexpr int kMaxSide = 16384;

// The constant false lets a caller report and return in one statement.
bool Fail(const std::string& text, std::string* out, const Object* context) {
    if (out) *out = text;
    else Log::Error(text, context);
    return false;
}
}  // namespace

Texture2D::Texture2D(int width, int height, Color32 fill) { Resize(width, height, fill); }

void Texture2D::Resize(int width, int height, Color32 fill) {
    // A refused size leaves the old pixels and version untouched. Zero is accepted and gives an
    // empty texture, which the readers below check for.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) {
        Log::Error("Texture2D: size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range", this);
        return;
    }
    m_Width = width;
    m_Height = height;
    // Widened before multiplying, so the product is computed in size_t rather than int.
    m_Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    ++m_Version;
}

Color32 Texture2D::GetPixel(int x, int y) const {
    // Without pixels the clamp below would have an upper limit of -1 and no valid index. Otherwise
    // coordinates outside the picture read the nearest edge pixel.
    if (m_Pixels.empty()) return Color32(0, 0, 0, 0);
    x = Mathf::Clamp(x, 0, m_Width - 1);
    y = Mathf::Clamp(y, 0, m_Height - 1);
    return m_Pixels[static_cast<size_t>(y) * m_Width + x];
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
    // Unlike GetPixel, writing does not clamp: a stray coordinate is logged and dropped, so it
    // cannot overwrite an edge pixel.
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) {
        Log::Error("Texture2D.SetPixel: (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                       std::to_string(m_Width) + "x" + std::to_string(m_Height) + " texture",
                   this);
        return;
    }
    m_Pixels[static_cast<size_t>(y) * m_Width + x] = c;
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (m_Pixels.empty()) return Color::Clear();
    // NaN or infinity has no meaningful integer position, so it must not reach the floor below.
    if (!std::isfinite(u) || !std::isfinite(v)) return GetPixel(0, 0).ToColor();
    auto wrap = [this](int i, int n) {
        if (m_WrapMode == TextureWrapMode::Clamp) return Mathf::Clamp(i, 0, n - 1);
        // The remainder keeps the sign of i, so negatives need a shift: with n = 4, i = -1 gives
        // -1 and then 3, the last column.
        const int r = i % n;
        return r < 0 ? r + n : r;
    };
    // Pixel centres sit at half positions, hence the 0.5. With width 4, u = 0.5 gives fx = 1.5, so
    // columns 1 and 2 are mixed half and half; u = 0.125 hits the centre of column 0 exactly.
    const float fx = u * m_Width - 0.5f, fy = v * m_Height - 0.5f;
    const int x0 = Mathf::FloorToInt(fx), y0 = Mathf::FloorToInt(fy);
    const float tx = fx - x0, ty = fy - y0;
    auto at = [&](int x, int y) {
        return m_Pixels[static_cast<size_t>(wrap(y, m_Height)) * m_Width + wrap(x, m_Width)].ToColor();
    };
    // Blends along x in the two neighbouring rows, then between the rows along y.
    const Color a = Color::LerpUnclamped(at(x0, y0), at(x0 + 1, y0), tx);
    const Color b = Color::LerpUnclamped(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return Color::LerpUnclamped(a, b, ty);
}

bool Texture2D::SetPixels(std::span<const Color32> pixels) {
    // The span must cover the whole texture; a partial update is refused and changes nothing.
    if (pixels.size() != m_Pixels.size()) {
        Log::Error("Texture2D.SetPixels: expected " + std::to_string(m_Pixels.size()) + " pixels, got " +
                       std::to_string(pixels.size()),
                   this);
        return false;
    }
    std::copy(pixels.begin(), pixels.end(), m_Pixels.begin());
    return true;
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes, const std::string& source, std::string* error) {
    int w = 0, h = 0, channels = 0;
    // stb_image takes the length as an int, so larger buffers cannot be passed on.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        return Fail(source + ": not a picture (empty or too large)", error, this);
    }
    // Reads only the header, so the size limit is checked before the decoder allocates memory for
    // the pixels.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
        return Fail(source + ": cannot decode the picture (" + std::string(stbi_failure_reason()) + ")", error, this);
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        return Fail(source + ": picture size " + std::to_string(w) + "x" + std::to_string(h) + " is out of range", error,
                    this);
    }
    // Rows come top first from the decoder; flip so that row 0 is the bottom, as texture coordinates expect.
    stbi_set_flip_vertically_on_load_thread(1);
    // The final 4 asks for RGBA whatever the file holds, so the copy below can step four bytes per
    // pixel; channels still reports the file's own count.
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    // The flag persists for the thread, so it is put back for other users of stb_image.
    stbi_set_flip_vertically_on_load_thread(0);
    if (!data)
        return Fail(source + ": cannot decode the picture (" + std::string(stbi_failure_reason()) + ")", error, this);
    // Members change only after decoding succeeded, so a failed load keeps the previous picture.
    m_Width = w;
    m_Height = h;
    m_Pixels.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < m_Pixels.size(); ++i)
        m_Pixels[i] = Color32(data[i * 4], data[i * 4 + 1], data[i * 4 + 2], data[i * 4 + 3]);
    stbi_image_free(data);
    ++m_Version;
    return true;
}

std::unique_ptr<Texture2D> Texture2D::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(path + ": cannot open the picture file", error, nullptr);
        return nullptr;
    }
    // The extra parentheses stop this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto tex = std::make_unique<Texture2D>();
    // Names the texture after the part behind the last slash or backslash: "textures/dash.png"
    // becomes "dash.png".
    tex->SetName(path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1));
    if (!tex->LoadImage(bytes, path, error)) return nullptr;
    return tex;
}

Texture2D* Texture2D::White() {
    // Never freed: lives until the process ends, like the built-in shaders.
    static Texture2D* white = [] {
        // Created on the first call and shared by all callers, so a change to it shows everywhere.
        auto* t = new Texture2D(1, 1, Color32(255, 255, 255, 255));
        t->SetName("White");
        return t;
    }();
    return white;
}

FL_REGISTER(Texture2D)

}  // namespace fl
