// levelgen [--check] [assets folder]
// Writes the level prefabs and the play order from assets/levels/src/*.json; with --check it writes
// nothing and fails when a committed output differs from what the sources give.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/levelgen/LevelGen.h"

int main(int argc, char** argv) {
    bool check = false;
    std::string assets = "assets";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--check") check = true;
        else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: levelgen [--check] [assets folder]\n";
            return 0;
        } else assets = arg;
    }
    std::vector<std::string> errors;
    const auto outputs = levelgen::GenerateAll(assets, errors);
    for (const auto& e : errors) std::cerr << e << "\n";
    int stale = 0;
    for (const auto& out : outputs) {
        const std::filesystem::path file = std::filesystem::path(assets) / out.path;
        std::ifstream in(file, std::ios::binary);
        std::stringstream old;
        old << in.rdbuf();
        if (in && old.str() == out.text) continue;
        if (check) {
            std::cerr << out.path << ": differs from what its source gives; run levelgen\n";
            ++stale;
            continue;
        }
        std::ofstream o(file, std::ios::binary | std::ios::trunc);
        o << out.text;
        if (!o) {
            std::cerr << file.string() << ": cannot be written\n";
            return 2;
        }
        std::cout << "wrote " << out.path << "\n";
    }
    return errors.empty() && stale == 0 ? 0 : 1;
}
