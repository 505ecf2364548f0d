/*
 * Renders strings with SDL_ttf into GL textures and keeps them for reuse. Get looks a string up by
 * size, weight and text, and on a miss rasterises it with a face from Font, which caches opened
 * faces the same way. Measure uses the same faces but makes no texture. Evict, given the same
 * frame counter as Get, drops textures that have gone unused. Init must succeed first, and a GL
 * context must be current wherever textures are made or deleted.
 */
#include "engine/backend/sdl/TextCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include "engine/backend/sdl/Gl.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace fl {

const char* TextCache::RegularFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
const char* TextCache::BoldFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

TextCache::~TextCache() { Shutdown(); }

bool TextCache::Init() {
    if (m_Ready) return true;
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            Log::Error(std::string("Text: SDL_ttf cannot start: ") + TTF_GetError());
            return false;
        }
        // Only the one who started SDL_ttf stops it, in Shutdown.
        m_OwnsTtf = true;
    }
    // Has to come before the trial below, because Font returns null until the cache is ready.
    m_Ready = true;
    // Open one size now, so a missing font is reported at start-up rather than on the first label.
    if (!Font(16, false)) {
        Shutdown();
        return false;
    }
    return true;
}

// Fonts are closed before TTF_Quit, which must come last. A second call finds empty maps and does
// nothing.
void TextCache::Shutdown() {
    for (auto& [key, e] : m_Entries) glDeleteTextures(1, &e.texture);
    m_Entries.clear();
    for (auto& [key, f] : m_Fonts)
        if (f) TTF_CloseFont(f);
    m_Fonts.clear();
    if (m_OwnsTtf) TTF_Quit();
    m_OwnsTtf = false;
    m_Ready = false;
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    if (!m_Ready) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 512);
    // Doubling leaves the lowest bit for the weight: size 16 is 32 when regular and 33 when bold.
    const int key = pixelSize * 2 + (bold ? 1 : 0);
    if (auto it = m_Fonts.find(key); it != m_Fonts.end()) return it->second;
    const char* path = bold ? BoldFontPath() : RegularFontPath();
    TTF_Font* f = TTF_OpenFont(path, pixelSize);
    if (!f && bold) {
        // No bold face installed: the regular one still reads.
        f = TTF_OpenFont(RegularFontPath(), pixelSize);
        // SDL_ttf then thickens the regular glyphs itself.
        if (f) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    }
    if (!f) Log::Error(std::string("Text: cannot open font \"") + path + "\": " + TTF_GetError());
    m_Fonts[key] = f;  // a failure is remembered, so it is reported once
    return f;
}

// The prefix is always three bytes, so size and weight cannot be confused with the text after
// them. Size 300 is stored as 0x2c, 0x01; two bytes are enough because Get clamps to 512 first.
void TextCache::MakeKey(std::string_view utf8, int pixelSize, bool bold) {
    m_Key.clear();
    m_Key += static_cast<char>(pixelSize & 0xff);
    m_Key += static_cast<char>((pixelSize >> 8) & 0xff);
    m_Key += bold ? 'b' : 'r';
    m_Key.append(utf8);
}

// Returns null for empty text, before Init and when rendering failed. The result points into the
// cache, so it must not be kept past an Evict or Shutdown.
const TextCache::Entry* TextCache::Get(std::string_view utf8, int pixelSize, bool bold, int frame) {
    if (utf8.empty() || !m_Ready) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 512);
    MakeKey(utf8, pixelSize, bold);
    if (auto it = m_Entries.find(m_Key); it != m_Entries.end()) {
        it->second.lastUsed = frame;
        return it->second.texture ? &it->second : nullptr;
    }
    Entry e;
    e.lastUsed = frame;
    if (TTF_Font* font = Font(pixelSize, bold)) {
        // A string_view need not end in a zero byte, which SDL_ttf expects, hence the copy.
        m_Scratch.assign(utf8);
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, m_Scratch.c_str(), SDL_Color{255, 255, 255, 255});
        SDL_Surface* rgba = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (rgba) {
            // Rows go up top row first, so the texture's t = 0 is the top of the text (see Entry).
            glGenTextures(1, &e.texture);
            glBindTexture(GL_TEXTURE_2D, e.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // SDL may pad its rows, so GL is told the real row length in pixels (4 bytes each). It
            // is reset to 0 below, or later uploads would be read with this stride.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            e.width = rgba->w;
            e.height = rgba->h;
            e.ascent = TTF_FontAscent(font);
        } else {
            Log::Error(std::string("Text: cannot render \"") + m_Scratch + "\": " + TTF_GetError());
        }
        if (rgba) SDL_FreeSurface(rgba);
        if (rendered) SDL_FreeSurface(rendered);
    }
    // Stored even without a texture, so text that cannot be rendered is not tried and logged again
    // on each frame.
    auto [it, inserted] = m_Entries.emplace(m_Key, e);
    return it->second.texture ? &it->second : nullptr;
}

int TextCache::Measure(std::string_view utf8, int pixelSize, bool bold) {
    TTF_Font* font = Font(pixelSize, bold);
    if (!font || utf8.empty()) return 0;
    m_Scratch.assign(utf8);
    int w = 0, h = 0;
    TTF_SizeUTF8(font, m_Scratch.c_str(), &w, &h);
    return w;
}

void TextCache::Evict(int frame, int keepFrames) {
    if (frame % 30 != 0) return;  // a sweep every half second is plenty
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
        // With keepFrames 60, an entry last used at frame 200 survives the sweep at 240 (40
        // frames) and goes at 270 (70 frames).
        if (frame - it->second.lastUsed > keepFrames) {
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            it = m_Entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace fl
