/*
 * Reads the short level descriptions, checks them and builds prefab JSON, all in memory: the
 * results go back to the caller as text and nothing here writes to disk. GenerateAll sorts the
 * sources, hands each to BuildLevel and collects the prefab texts and the play order. BuildLevel
 * first gathers plain entries and reports faults through Reader, and builds its JSON only if no
 * fault was added. The error list is shared by the whole run, so growth of its size, not
 * emptiness, marks a source as faulty. Inside a prefab, numeric ids tie the references to the
 * nested children.
 */
#include "tools/levelgen/LevelGen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace levelgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Planes fly at this height; obstacles are placed so that they cut through it.
constexpr double kFlightHeight = 1.0;
// Half the board the camera shows; everything a level places must lie on it.
constexpr double kBoardHalfWidth = 6.0;
// ReadPoint tests against these two halves, and the ground is scaled to twice each, 12 by 20. The
// fault text and the size limits for obstacles spell the numbers out, so they have to change
// together.
constexpr double kBoardHalfDepth = 10.0;
// Room kept free around each start and finish so that a plane never starts inside something.
constexpr double kClearance = 1.2;
// Least distance between two starts, between two finishes, and between a finish and a start. The
// fault texts say "2 units" literally.
constexpr double kPlaneSpacing = 2.0;

struct ColorInfo {
    const char* name;
    // Also the index into the four counters of perColor in BuildLevel, so the values must stay
    // within 0 to 3.
    int value;  // eColors
    // Written as the plane's line colour, with alpha 1.
    std::array<double, 3> rgb;
};
constexpr std::array<ColorInfo, 4> kColors{{
    {"Blue", 0, {0.2, 0.45, 1.0}},
    {"Red", 1, {1.0, 0.27, 0.25}},
    {"Green", 2, {0.22, 0.8, 0.35}},
    {"Yellow", 3, {1.0, 0.82, 0.18}},
}};

// An obstacle kind: its prefab, what "size" means and where it sits in height.
struct ObstacleKind {
    // Matched exactly against "kind" in the source, and the start of the child's name, as in
    // "Rock1".
    const char* name;
    const char* prefab;
    bool round;  // size is one diameter; otherwise [width (x), depth (z)] before the turn
    // Used where the source gives no size or height of its own.
    double width, depth, height;
    bool floats;  // hangs at flight height instead of standing on the ground
};
// BuildLevel gets a kind's index by subtracting the start of this array from a pointer into it, so
// kinds must be passed as pointers to these entries, not as copies. The fault text for "kind"
// lists the names by hand.
constexpr std::array<ObstacleKind, 4> kObstacles{{
    {"Rock", "prefabs/obstacles/Rock.prefab.json", false, 1.2, 1.2, 1.6, false},
    {"Wall", "prefabs/obstacles/Wall.prefab.json", false, 4.0, 0.5, 1.4, false},
    {"Tower", "prefabs/obstacles/Tower.prefab.json", true, 1.2, 1.2, 2.2, false},
    {"Balloon", "prefabs/obstacles/Balloon.prefab.json", true, 1.4, 1.4, 1.4, true},
}};

// Numbers are written rounded so that the text does not depend on the last bits of a float.
double Round(double v) {
    // Six decimals are kept. A tiny negative such as -0.0000001 rounds to minus zero, which the
    // next line turns into plain zero so that "-0.0" never reaches the text.
    const double r = std::round(v * 1e6) / 1e6;
    return r == 0 ? 0.0 : r;
}
Json Number(double v) {
    // Whole values become integers, so 2.0 is written as 2 while 0.45 stays a fraction. The bound
    // of 1e9 keeps the cast far inside the range of int64_t.
    const double r = Round(v);
    if (r == std::floor(r) && std::fabs(r) < 1e9) return static_cast<int64_t>(r);
    return r;
}
Json Vec3(double x, double y, double z) { return Json{{"x", Number(x)}, {"y", Number(y)}, {"z", Number(z)}}; }
// A turn about the world up axis; positive turns +z toward +x.
Json Yaw(double degrees) {
    // A quaternion takes half the angle, hence 360 and not 180. For 90 degrees, half is pi / 4,
    // and both y and w come out as 0.707107.
    const double half = degrees * kPi / 360.0;
    return Json{{"x", 0}, {"y", Number(std::sin(half))}, {"z", 0}, {"w", Number(std::cos(half))}};
}
// The id must be one that a child of the same level was given through Nested.
Json Ref(int id) { return Json{{"ref", id}}; }
Json Asset(const std::string& path) { return Json{{"asset", path}}; }
Json Nested(const std::string& prefab, int id, const std::string& name, Json rootOverrides) {
    // Json keeps its keys in the order they were added, so the order of these assignments is part
    // of the output text. Moving one makes the committed prefabs differ under --check.
    Json e;
    e["prefab"] = prefab;
    // An id of 0 means that nothing in the level refers to this child, and the key is left out.
    if (id > 0) e["id"] = id;
    e["name"] = name;
    e["overrides"] = Json{{"", std::move(rootOverrides)}};
    return e;
}

struct Point {
    double x = 0, z = 0;
};

// Reads the parts of a description, reporting each fault with its path in the source.
class Reader {
public:
    // Keeps a reference to the caller's list, which must outlive the reader; the file name is
    // copied.
    Reader(const std::string& file, std::vector<std::string>& errors) : m_File(file), m_Errors(errors) {}

    // Only records the fault. Callers carry on where they can, so that one run reports several
    // faults of a source.
    void Fail(const std::string& path, const std::string& what) { m_Errors.push_back(m_File + ": " + path + ": " + what); }
    // Counts the whole shared list, including faults of earlier sources, so it only means
    // something next to an earlier count.
    size_t Faults() const { return m_Errors.size(); }

    // A value that is not a number leaves `out` untouched, which lets the caller's default stand.
    bool ReadNumber(const Json& j, const std::string& path, double& out) {
        if (!j.is_number()) {
            Fail(path, "expected a number");
            return false;
        }
        out = j.get<double>();
        if (!std::isfinite(out)) {
            Fail(path, "expected a finite number");
            return false;
        }
        return true;
    }
    bool ReadPoint(const Json& j, const std::string& path, Point& out) {
        if (!j.is_array() || j.size() != 2) {
            Fail(path, "expected [x, z]");
            return false;
        }
        // A bad x ends the read before z is looked at, so a point reports one fault at a time.
        if (!ReadNumber(j[0], path + "[0]", out.x) || !ReadNumber(j[1], path + "[1]", out.z)) return false;
        // The edge itself is allowed: x = 6 passes and x = 6.01 does not. `out` has been filled by
        // now even if the point is turned down.
        if (std::fabs(out.x) > kBoardHalfWidth || std::fabs(out.z) > kBoardHalfDepth) {
            Fail(path, "lies off the board (x within +-6, z within +-10)");
            return false;
        }
        return true;
    }
    // An optional member: false only when present and wrong.
    bool OptionalNumber(const Json& obj, const char* key, const std::string& path, double& out) {
        // Absence counts as success and leaves the default in `out`. The test has to come first,
        // because indexing a const Json by a missing key is undefined behaviour.
        if (!obj.contains(key)) return true;
        return ReadNumber(obj[key], path + "." + key, out);
    }

private:
    std::string m_File;
    std::vector<std::string>& m_Errors;
};

// The match is exact and case-sensitive. The result points into the constant table, so it stays
// valid for the whole run; null means no such colour.
const ColorInfo* FindColor(const std::string& name) {
    for (const auto& c : kColors)
        if (name == c.name) return &c;
    return nullptr;
}
const ObstacleKind* FindObstacle(const std::string& name) {
    for (const auto& k : kObstacles)
        if (name == k.name) return &k;
    return nullptr;
}

std::string StemOf(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    // Cuts at the first dot, not the last: "levels/src/03-two-lanes.json" gives "03-two-lanes",
    // and "a.b.json" would give "a".
    const auto dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Footprint of an obstacle on the ground: a circle, or a box turned about the up axis.
struct Footprint {
    Point at;
    // For a round footprint halfWidth is the radius, and halfDepth and angle are not used.
    double halfWidth, halfDepth, angle;  // angle in degrees, as in the source
    bool round;

    // Distance from the footprint's edge to `p` (negative inside).
    double DistanceTo(const Point& p) const {
        const double dx = p.x - at.x, dz = p.z - at.z;
        if (round) return std::hypot(dx, dz) - halfWidth;
        const double a = angle * kPi / 180.0;
        // Into the box's frame (a positive turn takes +z toward +x).
        const double lx = dx * std::cos(a) - dz * std::sin(a);
        // Example: a wall 4 wide and 0.5 deep, turned by 90 degrees, and a point 3 units along +z
        // from its centre. Here lx = -3 and lz = 0, so qx = 3 - 2 = 1 and qz = -0.25, and the
        // distance is 1.
        const double lz = dx * std::sin(a) + dz * std::cos(a);
        // How far the point lies beyond the sides on each axis, negative between them. Inside the
        // box the larger of the two belongs to the nearest side. Outside, negative parts count as
        // zero, so a point beyond one side gets that gap and one beyond a corner gets the
        // diagonal: 3 and 4 give 5.
        const double qx = std::fabs(lx) - halfWidth, qz = std::fabs(lz) - halfDepth;
        if (qx <= 0 && qz <= 0) return std::max(qx, qz);
        return std::hypot(std::max(qx, 0.0), std::max(qz, 0.0));
    }
};

}  // namespace

std::string PrefabPathFor(const std::string& sourcePath) { return "levels/" + StemOf(sourcePath) + ".prefab.json"; }

Json BuildLevel(const Json& source, const std::string& sourcePath, std::vector<std::string>& errors) {
    Reader in(sourcePath, errors);
    // The list may already hold faults of other sources, so success is judged against this count
    // and not against zero.
    const size_t faultsBefore = in.Faults();
    if (!source.is_object()) {
        in.Fail("(root)", "expected an object with \"planes\"");
        return {};
    }
    static const std::array<const char*, 7> known{"hint", "noFinishLine", "tutorial", "planes",
                                                  "obstacles", "coins", "keys"};
    for (const auto& item : source.items()) {
        const std::string& key = item.key();  // a plain name, not a structured binding, so lambdas may capture it
        // "solution" is read by the level tests, "about" only by people.
        if (key == "solution" || key == "about") continue;
        // A misspelt key is reported here instead of being passed over without a word.
        if (std::find_if(known.begin(), known.end(), [&](const char* k) { return key == k; }) == known.end())
            in.Fail(key, "unknown key");
    }

    bool noFinish = false;
    if (source.contains("noFinishLine")) {
        if (!source["noFinishLine"].is_boolean()) in.Fail("noFinishLine", "expected true or false");
        else noFinish = source["noFinishLine"].get<bool>();
    }
    std::string hint;
    if (source.contains("hint")) {
        if (!source["hint"].is_string()) in.Fail("hint", "expected a one-line text");
        else hint = source["hint"].get<std::string>();
        if (hint.find('\n') != std::string::npos) in.Fail("hint", "expected one line");
    }
    // An empty hint counts as none.
    if (noFinish && hint.empty()) in.Fail("hint", "a level without finish lines needs a hint");
    bool tutorial = false;
    if (source.contains("tutorial")) {
        if (!source["tutorial"].is_boolean()) in.Fail("tutorial", "expected true or false");
        else tutorial = source["tutorial"].get<bool>();
    }

    // Planes and their finish lines.
    struct PlaneEntry {
        // Stays null when the colour is missing or unknown. The naming pass skips such an entry,
        // and the building half is not reached because the fault was counted.
        const ColorInfo* color = nullptr;
        // Without finish lines `finish` keeps its default of (0, 0), which is no real place, so
        // the checks that use it are guarded by noFinish.
        Point at, finish;
        double heading = 0;
        std::string name;
    };
    std::vector<PlaneEntry> planes;
    if (!source.contains("planes") || !source["planes"].is_array() || source["planes"].empty()) {
        in.Fail("planes", "expected a list of at least one plane");
    } else {
        const Json& list = source["planes"];
        if (list.size() > 6) in.Fail("planes", "expected at most six planes");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string path = "planes[" + std::to_string(i) + "]";
            const Json& p = list[i];
            if (!p.is_object()) {
                in.Fail(path, "expected an object with \"color\" and \"at\"");
                continue;
            }
            PlaneEntry entry;
            // The type is tested before get, which throws on anything but a string. The last part
            // stores the result of the lookup and tests it for null in one go.
            if (!p.contains("color") || !p["color"].is_string() || !(entry.color = FindColor(p["color"].get<std::string>())))
                in.Fail(path + ".color", "expected one of Blue, Red, Green, Yellow");
            if (!p.contains("at")) in.Fail(path + ".at", "expected [x, z]");
            else in.ReadPoint(p["at"], path + ".at", entry.at);
            in.OptionalNumber(p, "heading", path, entry.heading);
            if (noFinish) {
                if (p.contains("finish")) in.Fail(path + ".finish", "a level without finish lines has no finish");
            } else if (!p.contains("finish")) {
                in.Fail(path + ".finish", "expected [x, z] of the plane's finish line");
            } else {
                in.ReadPoint(p["finish"], path + ".finish", entry.finish);
            }
            for (const auto& k : p.items())
                if (k.key() != "color" && k.key() != "at" && k.key() != "heading" && k.key() != "finish")
                    in.Fail(path + "." + k.key(), "unknown key");
            // Kept even when faulty, so that the distance checks below can still report on it.
            planes.push_back(entry);
        }
    }
    // Names, and with finish lines one plane per colour, so that each finish line's owner is plain.
    std::array<int, 4> perColor{};
    for (size_t i = 0; i < planes.size(); ++i) {
        if (!planes[i].color) continue;
        const int n = ++perColor[static_cast<size_t>(planes[i].color->value)];
        // The first of a colour has no number: "RedPlane", then "RedPlane2".
        planes[i].name = std::string(planes[i].color->name) + "Plane" + (n > 1 ? std::to_string(n) : "");
        if (n > 1 && !noFinish)
            in.Fail("planes[" + std::to_string(i) + "].color", "two planes of one colour need a level without finish lines");
    }
    // A finish line's trigger over a start would take the touch meant for the plane.
    for (size_t i = 0; i < planes.size() && !noFinish; ++i)
        for (size_t j = 0; j < planes.size(); ++j)
            if (std::hypot(planes[i].at.x - planes[j].finish.x, planes[i].at.z - planes[j].finish.z) < kPlaneSpacing)
                in.Fail("planes[" + std::to_string(j) + "].finish", "lies closer than 2 units to the start of planes[" + std::to_string(i) + "]");
    // Starting j at i + 1 visits each pair once, and the fault is put on the later plane.
    for (size_t i = 0; i < planes.size(); ++i)
        for (size_t j = i + 1; j < planes.size(); ++j) {
            // The comparison is strict, so starts at (0, 0) and (2, 0) are just far enough apart.
            if (std::hypot(planes[i].at.x - planes[j].at.x, planes[i].at.z - planes[j].at.z) < kPlaneSpacing)
                in.Fail("planes[" + std::to_string(j) + "].at", "starts closer than 2 units to planes[" + std::to_string(i) + "]");
            if (!noFinish && std::hypot(planes[i].finish.x - planes[j].finish.x, planes[i].finish.z - planes[j].finish.z) < kPlaneSpacing)
                in.Fail("planes[" + std::to_string(j) + "].finish", "lies closer than 2 units to the finish of planes[" + std::to_string(i) + "]");
        }

    // Obstacles.
    struct ObstacleEntry {
        const ObstacleKind* kind = nullptr;
        Point at;
        double width = 0, depth = 0, height = 0, angle = 0;
    };
    std::vector<ObstacleEntry> obstacles;
    std::vector<Footprint> footprints;
    if (source.contains("obstacles")) {
        const Json& list = source["obstacles"];
        if (!list.is_array()) in.Fail("obstacles", "expected a list");
        // The loop repeats the is_array test because the fault above does not stop the function,
        // and an object would also have a size to run through.
        for (size_t i = 0; list.is_array() && i < list.size(); ++i) {
            const std::string path = "obstacles[" + std::to_string(i) + "]";
            const Json& o = list[i];
            if (!o.is_object()) {
                in.Fail(path, "expected an object with \"kind\" and \"at\"");
                continue;
            }
            ObstacleEntry entry;
            // Unlike a plane, an obstacle of unknown kind is dropped at once, since the lines
            // below read its defaults through entry.kind.
            if (!o.contains("kind") || !o["kind"].is_string() || !(entry.kind = FindObstacle(o["kind"].get<std::string>()))) {
                in.Fail(path + ".kind", "expected one of Rock, Wall, Tower, Balloon");
                continue;
            }
            if (!o.contains("at") || !in.ReadPoint(o["at"], path + ".at", entry.at)) {
                // ReadPoint reports its own faults; only a missing "at" still needs a message.
                if (!o.contains("at")) in.Fail(path + ".at", "expected [x, z]");
                continue;
            }
            // The defaults go in first, and "size" and "height" then replace what they name.
            entry.width = entry.kind->width;
            entry.depth = entry.kind->depth;
            entry.height = entry.kind->height;
            if (o.contains("size")) {
                const Json& s = o["size"];
                if (entry.kind->round) {
                    // One diameter sets both width and depth. For a floating kind it sets the
                    // height too: a Balloon of size 2 is 2 in all three, while a Tower of size 2
                    // keeps its height of 2.2.
                    if (in.ReadNumber(s, path + ".size", entry.width)) entry.depth = entry.width;
                    if (entry.kind->floats) entry.height = entry.width;
                } else if (!s.is_array() || s.size() != 2) {
                    in.Fail(path + ".size", "expected [width, depth]");
                } else {
                    in.ReadNumber(s[0], path + ".size[0]", entry.width);
                    in.ReadNumber(s[1], path + ".size[1]", entry.depth);
                }
            }
            if (!entry.kind->floats) in.OptionalNumber(o, "height", path, entry.height);
            in.OptionalNumber(o, "angle", path, entry.angle);
            // Written as negations so that a NaN would fail as well. Exactly 0.1 is refused, while
            // a width of 12 and a depth of 20 still pass.
            if (!(entry.width > 0.1) || !(entry.depth > 0.1) || entry.width > 12 || entry.depth > 20)
                in.Fail(path + ".size", "expected sizes between 0.1 and the board's");
            // A standing obstacle is centred at half its height, so 1.4 puts the top of a model
            // one unit high 0.4 above the flight height.
            if (!entry.kind->floats && !(entry.height >= 1.4))
                in.Fail(path + ".height", "expected at least 1.4, so that it stands in the planes' way");
            for (const auto& k : o.items())
                if (k.key() != "kind" && k.key() != "at" && k.key() != "size" && k.key() != "height" && k.key() != "angle")
                    in.Fail(path + "." + k.key(), "unknown key");
            // Added together with the obstacle below, so both lists share one index.
            footprints.push_back({entry.at, entry.width / 2, entry.depth / 2, entry.angle, entry.kind->round});
            obstacles.push_back(entry);
        }
    }
    // A missing key simply leaves the list empty and is no fault. A bad point is left out, but its
    // fault stops the build, so the numbering of coins and keys never shows a gap.
    auto readPoints = [&](const char* key, std::vector<Point>& out) {
        if (!source.contains(key)) return;
        const Json& list = source[key];
        if (!list.is_array()) {
            in.Fail(key, "expected a list of [x, z]");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            Point p;
            if (in.ReadPoint(list[i], std::string(key) + "[" + std::to_string(i) + "]", p)) out.push_back(p);
        }
    };
    std::vector<Point> coins, keys;
    readPoints("coins", coins);
    readPoints("keys", keys);

    // Nothing may sit on a start or a finish line: the level would be lost before it began.
    for (size_t i = 0; i < planes.size(); ++i)
        for (size_t k = 0; k < footprints.size(); ++k) {
            const Footprint& f = footprints[k];
            // Measured from the edge, not the centre. An unturned Rock of 1.2 by 1.2 at (0, 0) is
            // 1.1 away from a start at (1.7, 0), which is too close; a start at (1.9, 0) is 1.3
            // away and passes. A start inside an obstacle gives a negative distance and is caught
            // too.
            if (f.DistanceTo(planes[i].at) < kClearance)
                in.Fail("obstacles[" + std::to_string(k) + "]", "stands too close to the start of planes[" + std::to_string(i) + "]");
            if (!noFinish && f.DistanceTo(planes[i].finish) < kClearance)
                in.Fail("obstacles[" + std::to_string(k) + "]", "stands too close to the finish of planes[" + std::to_string(i) + "]");
        }
    if (tutorial && planes.empty()) in.Fail("tutorial", "the hand needs a plane to show");
    // Below this line the building code relies on the checks: there is at least one plane, and
    // every colour and kind pointer is set.
    if (in.Faults() != faultsBefore) return {};

    const std::string stem = StemOf(sourcePath);
    Json level;

    // Made arrays from the start, because a default Json is null and a level without keys would
    // then write null instead of an empty list.
    Json planeRefs = Json::array(), keyRefs = Json::array();
    Json children = Json::array();
    children.push_back(Nested("prefabs/Ground.prefab.json", 2, "Ground",
                              Json{{"Transform", Json{{"m_LocalScale", Vec3(2 * kBoardHalfWidth, 1, 2 * kBoardHalfDepth)}}}}));
    for (size_t i = 0; i < planes.size(); ++i) {
        const PlaneEntry& p = planes[i];
        // Planes take the even ids and finish lines the odd ones: the first plane has 100 and 101,
        // the sixth 110 and 111. The root is 1, the ground 2 and the keys start at 300, so the
        // ranges do not meet.
        const int planeId = 100 + 2 * static_cast<int>(i), finishId = planeId + 1;
        const std::string colorName = p.color->name;
        // The 5 skips the word "Plane" after the colour, leaving the plane's number. With finish
        // lines each colour occurs once, so "RedPlane" leaves nothing and the child is
        // "RedFinish".
        if (!noFinish)
            children.push_back(Nested("prefabs/FinishLine.prefab.json", finishId,
                                      colorName + "Finish" + p.name.substr(colorName.size() + 5),
                                      Json{{"Transform", Json{{"m_LocalPosition", Vec3(p.finish.x, kFlightHeight, p.finish.z)}}}}));
        Json drawer;
        drawer["m_PlaneColor"] = p.color->value;
        drawer["m_LineMaterialColor"] = Json{{"r", Number(p.color->rgb[0])}, {"g", Number(p.color->rgb[1])},
                                             {"b", Number(p.color->rgb[2])}, {"a", 1}};
        // Without finish lines no child carries finishId, so the reference must be left out as
        // well.
        if (!noFinish) drawer["m_FinishLine"] = Ref(finishId);
        Json transform{{"m_LocalPosition", Vec3(p.at.x, kFlightHeight, p.at.z)}};
        if (p.heading != 0) transform["m_LocalRotation"] = Yaw(p.heading);
        children.push_back(Nested("prefabs/Plane.prefab.json", planeId, p.name,
                                  Json{{"Transform", transform},
                                       {"MeshRenderer", Json{{"Material", Asset("prefabs/parts/" + colorName + "Plane.material.json")}}},
                                       {"RaycastLineDrawer", drawer}}));
        planeRefs.push_back(Ref(planeId));
    }
    // Counts each kind on its own, giving names such as Rock1, Rock2, Wall1.
    std::array<int, kObstacles.size()> perKind{};
    for (const ObstacleEntry& o : obstacles) {
        const size_t kindIndex = static_cast<size_t>(o.kind - kObstacles.data());
        // A Rock 1.6 high is centred at 0.8 and so stands on the ground. A Balloon is centred at
        // 1.2; at its default height of 1.4 it reaches from 0.5 to 1.9, across the flight height.
        const double y = o.kind->floats ? kFlightHeight + 0.2 : o.height / 2;
        Json transform{{"m_LocalPosition", Vec3(o.at.x, y, o.at.z)}};
        if (o.angle != 0) transform["m_LocalRotation"] = Yaw(o.angle);
        // Width and depth run along the obstacle's own axes before the turn, the same reading
        // Footprint uses in the checks.
        transform["m_LocalScale"] = Vec3(o.width, o.height, o.depth);
        children.push_back(Nested(o.kind->prefab, 0, std::string(o.kind->name) + std::to_string(++perKind[kindIndex]),
                                  Json{{"Transform", transform}}));
    }
    for (size_t i = 0; i < coins.size(); ++i)
        children.push_back(Nested("prefabs/Coin.prefab.json", 0, "Coin" + std::to_string(i + 1),
                                  Json{{"Transform", Json{{"m_LocalPosition", Vec3(coins[i].x, kFlightHeight, coins[i].z)}}}}));
    for (size_t i = 0; i < keys.size(); ++i) {
        // Keys need ids because the Level component lists them by reference; coins and obstacles
        // are not referred to and go without.
        const int id = 300 + static_cast<int>(i);
        children.push_back(Nested("prefabs/Key.prefab.json", id, "Key" + std::to_string(i + 1),
                                  Json{{"Transform", Json{{"m_LocalPosition", Vec3(keys[i].x, kFlightHeight, keys[i].z)}}}}));
        keyRefs.push_back(Ref(id));
    }
    // The hand points at id 100, which is the first plane in the source.
    if (tutorial)
        children.push_back(Nested("prefabs/TutorialHand.prefab.json", 0, "TutorialHand",
                                  Json{{"TutorialHand", Json{{"m_Plane", Ref(100)}}}}));

    Json components = Json::array();
    components.push_back(Json{{"type", "Transform"}, {"fields", Json{{"m_LocalPosition", Vec3(0, 0, 0)}}}});
    // These fields are the other end of the ids given above: change an id there and its reference
    // here has to follow.
    components.push_back(Json{{"type", "Level"},
                              {"fields", Json{{"Planes", planeRefs}, {"Ground", Ref(2)}, {"Keys", keyRefs},
                                              {"LevelNoFinishLine", noFinish}}}});
    // Written for every level, with an empty text when the source has no hint.
    components.push_back(Json{{"type", "LevelHint"}, {"fields", Json{{"Text", hint}}}});

    Json root;
    root["id"] = 1;
    root["name"] = stem;
    root["components"] = std::move(components);
    root["children"] = std::move(children);
    level["root"] = std::move(root);
    return level;
}

Json BuildLevelList(const std::vector<std::string>& prefabPaths, const Json* previous) {
    Json asset;
    asset["type"] = "LevelSetter";
    Json fields = Json::object();
    // An earlier asset of any other shape is ignored, and the fields start out empty.
    if (previous && previous->is_object() && previous->contains("fields") && (*previous)["fields"].is_object())
        fields = (*previous)["fields"];
    // Replaces the old play order completely. If the key was there already it keeps its place
    // among the other fields, so the text changes only where the order did.
    fields["Levels"] = prefabPaths;
    asset["fields"] = std::move(fields);
    return asset;
}

// The tool compares this text with the file byte for byte, so a change of indent or line ending
// makes every output count as stale.
std::string Text(const Json& json) { return json.dump(1) + "\n"; }

std::vector<Output> GenerateAll(const std::string& assetsDir, std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    std::vector<std::string> sources;
    const fs::path srcDir = fs::path(assetsDir) / "levels" / "src";
    std::error_code ec;
    // With an error code the iterator does not throw when the folder cannot be opened; the loop
    // then has no rounds and the error is reported after it.
    for (const auto& entry : fs::directory_iterator(srcDir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            sources.push_back("levels/src/" + entry.path().filename().string());
    if (ec) errors.push_back(srcDir.string() + ": cannot be read: " + ec.message());
    // A directory is listed in no fixed order. This is a plain text sort and it decides the play
    // order: "03-" comes before "10-", but "3-" would come after it.
    std::sort(sources.begin(), sources.end());

    std::vector<Output> out;
    std::vector<std::string> order;
    for (const std::string& src : sources) {
        // A file that cannot be opened leaves the text empty, which the parser rejects, so it is
        // reported as invalid JSON.
        std::ifstream file(fs::path(assetsDir) / src);
        std::stringstream text;
        text << file.rdbuf();
        Json source;
        try {
            source = Json::parse(text.str());
        } catch (const nlohmann::json::parse_error& e) {
            errors.push_back(src + ": (root): not valid JSON: " + e.what());
            continue;
        }
        const size_t before = errors.size();
        Json level = BuildLevel(source, src, errors);
        // Only this source is dropped; the others are still built, and the caller sees the faults
        // in `errors`.
        if (errors.size() != before) continue;
        const std::string prefab = PrefabPathFor(src);
        out.push_back({prefab, Text(level)});
        order.push_back(prefab);
    }
    Json previous;
    // Stays null when there is no earlier list or it does not parse. It points at `previous`,
    // which is declared outside the block so that it is still alive for BuildLevelList.
    const Json* keep = nullptr;
    {
        std::ifstream file(fs::path(assetsDir) / kLevelListPath);
        if (file) {
            std::stringstream text;
            text << file.rdbuf();
            try {
                previous = Json::parse(text.str());
                keep = &previous;
            } catch (const nlohmann::json::parse_error&) {
                // The list is still produced, without its old fields, but the recorded error makes
                // the tool return 1.
                errors.push_back(std::string(kLevelListPath) + ": (root): not valid JSON; written anew");
            }
        }
    }
    // Goes last, once `order` holds the prefab of each source that was built without faults.
    out.push_back({kLevelListPath, Text(BuildLevelList(order, keep))});
    return out;
}

}  // namespace levelgen
