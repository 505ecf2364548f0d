/*
 * Creates a uniquely named directory under the system's temporary path, builds file paths inside
 * it and deletes the whole tree in the destructor. Static helpers write and read whole files as
 * raw bytes. Copying is disabled because two owners would each delete the same directory.
 */
#pragma once
// A fresh directory per test, removed afterwards, so tests can run side by side.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fl::test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "flightlines-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
        m_Path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // Tests may take permissions away; give them back so everything can be removed.
        std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        // The iterator enters a directory only when incremented, so each one gets its permissions
        // back before its contents are listed.
        for (auto it = std::filesystem::recursive_directory_iterator(m_Path, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_Path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string File(std::string_view name) const { return m_Path + "/" + std::string(name); }

    static void WriteBytes(const std::string& path, std::string_view bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A failed assertion returns from this helper only; the calling test is marked failed but
        // runs on.
        ASSERT_TRUE(out.good()) << "cannot write " << path;
    }
    // A file that cannot be opened reads as an empty string, just like an empty file.
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_Path;
};

}  // namespace fl::test
