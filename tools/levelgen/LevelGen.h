#pragma once
// Turns the short level descriptions in assets/levels/src/*.json into level prefabs that nest the
// plane, finish line, obstacle, coin and key prefabs, and writes the play order into the level
// setter asset. The game reads only the output; the sources are for the people who make levels.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace levelgen {

using Json = nlohmann::ordered_json;

// One file the tool writes, as a path under the assets folder and its full text.
struct Output {
    std::string path;
    std::string text;
};

// Where a source lives ("levels/src/03-two-lanes.json") and the prefab it becomes.
std::string PrefabPathFor(const std::string& sourcePath);

// Builds the level prefab of one description. Every fault is appended to `errors` as
// "file: json.path: what was expected"; the result is only meaningful when none was added.
Json BuildLevel(const Json& source, const std::string& sourcePath, std::vector<std::string>& errors);

// The level setter asset with the play order; `previous` (may be null) keeps its other fields.
Json BuildLevelList(const std::vector<std::string>& prefabPaths, const Json* previous);

// The text form every output is written in (one-space indent, newline at the end).
std::string Text(const Json& json);

// Every output for the sources under `assetsDir`/levels/src, in file-name order. A source with
// faults is reported and left out of the outputs and of the play order.
std::vector<Output> GenerateAll(const std::string& assetsDir, std::vector<std::string>& errors);

// The play order asset the tool writes.
inline constexpr const char* kLevelListPath = "levels/LevelSetter.asset.json";

}  // namespace levelgen
