#pragma once
// A picture in CPU memory (RGBA, 8 bits per channel, row 0 at the bottom). Decoding uses stb_image;
// the GL backend uploads it when Version() differs from what its GpuSlot holds.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/render/GpuSlot.h"

namespace fl {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture2D : public Asset {
    FL_OBJECT(Texture2D, Asset)
public:
    Texture2D() = default;
    Texture2D(int width, int height, Color32 fill = Color32(255, 255, 255, 255));

    template <class V>
    void Fields(V& v) {
        v("FilterMode", m_FilterMode);
        v("WrapMode", m_WrapMode);
    }

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    // Changes the size; every pixel becomes `fill`.
    void Resize(int width, int height, Color32 fill = Color32(255, 255, 255, 255));

    // Out-of-range coordinates clamp to the edge when reading and are ignored (with an error) when writing.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);
    // Bilinear sample at normalised coordinates, wrapped or clamped by WrapMode.
    Color GetPixelBilinear(float u, float v) const;
    const std::vector<Color32>& Pixels() const { return m_Pixels; }
    // Replaces every pixel; the span must hold Width() * Height() entries.
    bool SetPixels(std::span<const Color32> pixels);
    // Marks the pixels changed so the backend uploads them again.
    void Apply() { ++m_Version; }

    // Decodes PNG/JPEG/BMP/TGA bytes into this texture. On failure the texture keeps its old pixels
    // and the error, naming `source`, is logged (or only stored in `error` when one is given).
    bool LoadImage(std::span<const uint8_t> bytes, const std::string& source = "image", std::string* error = nullptr);
    // Reads a picture file. nullptr when it cannot be read or decoded (error as above).
    static std::unique_ptr<Texture2D> Load(const std::string& path, std::string* error = nullptr);

    FilterMode GetFilterMode() const { return m_FilterMode; }
    void SetFilterMode(FilterMode m) { m_FilterMode = m; ++m_Version; }
    TextureWrapMode WrapMode() const { return m_WrapMode; }
    void SetWrapMode(TextureWrapMode m) { m_WrapMode = m; ++m_Version; }

    uint32_t Version() const { return m_Version; }
    GpuSlot& Gpu() const { return m_Gpu; }

    // A 1x1 white texture shared by everything that draws "no texture".
    static Texture2D* White();

private:
    int m_Width = 0;
    int m_Height = 0;
    std::vector<Color32> m_Pixels;
    FilterMode m_FilterMode = FilterMode::Bilinear;
    TextureWrapMode m_WrapMode = TextureWrapMode::Repeat;
    uint32_t m_Version = 1;
    mutable GpuSlot m_Gpu;
};

}  // namespace fl
