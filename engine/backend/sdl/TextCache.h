#pragma once
// Text drawn through SDL_ttf with the DejaVu font: each distinct (text, pixel size, weight) becomes a
// white texture with coverage in alpha, tinted by the drawing colour. Entries unused for a while are
// dropped, so a changing score does not pile up textures.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace fl {

class TextCache {
public:
    // The texture holds the top row at t = 0: draw it with t running 1 at the bottom to 0 at the top.
    struct Entry {
        uint32_t texture = 0;
        int width = 0;
        int height = 0;   // the font's line height
        int ascent = 0;   // pixels from the top of the texture to the baseline
        int lastUsed = 0;
    };

    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // False (with an error) when SDL_ttf or the font cannot be opened; Get then returns none.
    bool Init();
    void Shutdown();

    // The texture for a run, rendering it on first use. None for empty text or when fonts are missing.
    const Entry* Get(std::string_view utf8, int pixelSize, bool bold, int frame);
    // Width in pixels the run takes at this size (no texture is made).
    int Measure(std::string_view utf8, int pixelSize, bool bold);
    // Drops textures not used in the last `keepFrames` frames.
    void Evict(int frame, int keepFrames = 120);
    size_t Size() const { return m_Entries.size(); }

    static const char* RegularFontPath();
    static const char* BoldFontPath();

private:
    TTF_Font* Font(int pixelSize, bool bold);
    void MakeKey(std::string_view utf8, int pixelSize, bool bold);

    bool m_Ready = false;
    bool m_OwnsTtf = false;
    std::unordered_map<int, TTF_Font*> m_Fonts;  // key: size * 2 + bold
    std::unordered_map<std::string, Entry> m_Entries;
    std::string m_Key;
    std::string m_Scratch;
};

}  // namespace fl
