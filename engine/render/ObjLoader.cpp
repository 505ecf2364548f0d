// Wavefront OBJ reading for Mesh::ParseObj / Mesh::LoadObj.
#include <charconv>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/core/FloatChars.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

namespace fl {

namespace {

// Reads one line from left to right; s is the part still unread. It views the text without
// copying, so the text must outlive it. Token() returns an empty view only when nothing but blanks
// is left, and the loops in parseLine rely on that to end.
struct Cursor {
    std::string_view s;
    void SkipSpace() {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    }
    std::string_view Token() {
        SkipSpace();
        size_t n = 0;
        while (n < s.size() && s[n] != ' ' && s[n] != '\t') ++n;
        std::string_view t = s.substr(0, n);
        s.remove_prefix(n);
        return t;
    }
};

// The whole token has to be used up, so "1.5x" is refused, and isfinite turns away infinities and
// NaN before they can reach the geometry.
bool ParseFloat(std::string_view t, float& out) {
    if (t.empty()) return false;
    if (t.front() == '+') t.remove_prefix(1);
    const auto r = FloatFromChars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(out);
}

// A value too large for int sets r.ec, and trailing characters leave r.ptr short of the end; both
// count as failure.
bool ParseInt(std::string_view t, int& out) {
    if (t.empty()) return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// A face corner as zero-based indices into positions, coords and normals, with -1 for a texture or
// normal index the corner leaves out. Corners with equal keys share one output vertex.
struct CornerKey {
    int v, t, n;
    bool operator==(const CornerKey&) const = default;
};
struct CornerHash {
    size_t operator()(const CornerKey& k) const {
        return (static_cast<size_t>(k.v) * 73856093u) ^ (static_cast<size_t>(k.t) * 19349663u) ^
               (static_cast<size_t>(k.n) * 83492791u);
    }
};

void Report(const std::string& error, std::string* out) {
    if (out) *out = error;
    else Log::Error(error);
}

}  // namespace

std::unique_ptr<Mesh> Mesh::ParseObj(std::string_view text, const std::string& source, std::string* errorOut) {
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> coords;
    std::vector<Vector3> outV, outN;
    std::vector<Vector2> outUv;
    std::vector<Color> colours, outC;  // "v x y z r g b": a colour per position
    std::vector<int> tris;
    std::unordered_map<CornerKey, int, CornerHash> corners;
    bool anyNormal = false, anyUv = false, anyColour = false;

    int lineNo = 0;
    std::string error;
    // Returns false so that a parse step can record the message and give up in one return
    // statement.
    auto fail = [&](const std::string& what) {
        error = source + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };

    // Resolves a 1-based (or negative, relative) index against `count` elements.
    auto resolve = [](int index, size_t count, int& out) {
        const int n = static_cast<int>(count);
        // With 8 elements, 1 gives 0 and -1 gives 7, while 0 and 9 are refused. The count is the
        // number read so far, so a face can only name elements that stand above it.
        if (index > 0 && index <= n) out = index - 1;
        else if (index < 0 && -index <= n) out = n + index;
        else return false;
        return true;
    };

    auto parseLine = [&](std::string_view line) -> bool {
        // Cuts the comment first, then trailing blanks and the carriage return of Windows line
        // ends, which would otherwise stick to the last token and make its number invalid.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        Cursor c{line};
        const std::string_view kw = c.Token();
        if (kw.empty()) return true;
        if (kw == "v" || kw == "vn" || kw == "vt") {
            const int need = kw == "vt" ? 2 : 3;
            float f[3] = {0, 0, 0};
            for (int i = 0; i < need; ++i) {
                const std::string_view t = c.Token();
                if (t.empty()) return fail("\"" + std::string(kw) + "\" needs " + std::to_string(need) + " numbers");
                if (!ParseFloat(t, f[i])) return fail("\"" + std::string(t) + "\" is not a number");
            }
            // Optional extra components (w, a third texture coordinate, or a vertex colour r g b)
            // must still be numbers.
            float extra[4] = {0, 0, 0, 0};
            int extras = 0;
            for (std::string_view t = c.Token(); !t.empty(); t = c.Token()) {
                float value;
                if (!ParseFloat(t, value)) return fail("\"" + std::string(t) + "\" is not a number");
                // Values past the fourth are checked and counted but not kept. The full count
                // matters, as only exactly three extras mean a colour.
                if (extras < 4) extra[extras] = value;
                ++extras;
            }
            if (kw == "v") {
                const bool coloured = extras == 3;
                // Pushes an entry for uncoloured positions as well, so colours and positions stay
                // the same length and key.v can index both.
                colours.push_back(coloured ? Color(extra[0], extra[1], extra[2], 1) : Color::White());
                anyColour |= coloured;
            }
            // Mirror x: the file is right-handed, the world left-handed.
            if (kw == "v") positions.push_back({-f[0], f[1], f[2]});
            else if (kw == "vn") normals.push_back(Vector3(-f[0], f[1], f[2]).Normalized());
            else coords.push_back({f[0], f[1]});
            return true;
        }
        if (kw == "f") {
            int polygon[64];
            int count = 0;
            for (std::string_view t = c.Token(); !t.empty(); t = c.Token()) {
                if (count == 64) return fail("a face with more than 64 corners");
                // v, v/t, v//n or v/t/n
                std::string_view parts[3];
                int np = 0;
                size_t start = 0;
                // Runs one step past the end so that the last part, which no slash follows, is
                // closed too. "5//2" gives "5", an empty part and "2".
                for (size_t i = 0; i <= t.size(); ++i)
                    if (i == t.size() || t[i] == '/') {
                        if (np == 3) return fail("\"" + std::string(t) + "\" has more than three parts");
                        parts[np++] = t.substr(start, i - start);
                        start = i + 1;
                    }
                CornerKey key{-1, -1, -1};
                int raw;
                if (!ParseInt(parts[0], raw) || !resolve(raw, positions.size(), key.v))
                    return fail("vertex index \"" + std::string(parts[0]) + "\" does not name a vertex");
                if (np > 1 && !parts[1].empty()) {
                    if (!ParseInt(parts[1], raw) || !resolve(raw, coords.size(), key.t))
                        return fail("texture index \"" + std::string(parts[1]) + "\" does not name a coordinate");
                }
                if (np > 2 && !parts[2].empty()) {
                    if (!ParseInt(parts[2], raw) || !resolve(raw, normals.size(), key.n))
                        return fail("normal index \"" + std::string(parts[2]) + "\" does not name a normal");
                }
                // The current size of outV is the index a new vertex will get. A known key returns
                // its earlier index instead, so a cube with 8 positions and a normal per side ends
                // up with 24 vertices, not 36.
                auto [it, added] = corners.try_emplace(key, static_cast<int>(outV.size()));
                if (added) {
                    // These four arrays grow together, which lets one index serve them all.
                    // Missing normals and coordinates are filled with zeros to keep them in step.
                    outV.push_back(positions[key.v]);
                    outN.push_back(key.n >= 0 ? normals[key.n] : Vector3::Zero());
                    outUv.push_back(key.t >= 0 ? coords[key.t] : Vector2{});
                    outC.push_back(colours[key.v]);
                    anyNormal |= key.n >= 0;
                    anyUv |= key.t >= 0;
                }
                polygon[count++] = it->second;
            }
            // Fewer than three corners make no triangle. A quad 0 1 2 3 becomes 0 2 1 and 0 3 2
            // below.
            if (count < 3) return fail("a face needs at least 3 corners, got " + std::to_string(count));
            // Fan, with the order reversed: mirroring turned the file's counter-clockwise fronts round.
            for (int i = 1; i + 1 < count; ++i) tris.insert(tris.end(), {polygon[0], polygon[i + 1], polygon[i]});
            return true;
        }
        // Groups, objects, materials and smoothing do not change the geometry.
        if (kw == "o" || kw == "g" || kw == "s" || kw == "usemtl" || kw == "mtllib" || kw == "l" || kw == "p")
            return true;
        return fail("unknown statement \"" + std::string(kw) + "\"");
    };

    size_t pos = 0;
    // The <= lets a last line without a newline be read. Text that ends in a newline gives one
    // more empty line, which parseLine accepts.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        ++lineNo;
        if (!parseLine(text.substr(pos, end - pos))) {
            Report(error, errorOut);
            return nullptr;
        }
        pos = end + 1;
    }
    // Positions alone are not enough: a file without a single face fails here, with no line number
    // since no one line is to blame.
    if (tris.empty()) {
        Report(source + ": no faces", errorOut);
        return nullptr;
    }

    auto mesh = std::make_unique<Mesh>();
    const size_t slash = source.find_last_of("/\\");
    mesh->SetName(slash == std::string::npos ? source : source.substr(slash + 1));
    // Vertices go in before triangles, because SetTriangles refuses indices that name no existing
    // vertex.
    mesh->SetVertices(outV);
    // Coordinates and colours are set only if some corner used them; otherwise the mesh keeps
    // those arrays empty.
    if (anyUv) mesh->SetUv(outUv);
    if (anyColour) mesh->SetColors(outC);
    mesh->SetTriangles(tris);
    // Corners without a normal in the file get smooth ones computed from the faces.
    bool allNormals = anyNormal;
    // One zero entry in outN is enough to drop the file's normals and recompute them for the whole
    // mesh.
    for (const Vector3& n : outN) allNormals = allNormals && n != Vector3::Zero();
    if (allNormals) mesh->SetNormals(outN);
    else mesh->RecalculateNormals();
    return mesh;
}

std::unique_ptr<Mesh> Mesh::LoadObj(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Report(path + ": cannot open the model file", error);
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // The temporary string lives until ParseObj returns, and the mesh holds no view into it. The
    // path serves as the source, so it heads error messages and its last part names the mesh.
    return ParseObj(ss.str(), path, error);
}

}  // namespace fl
