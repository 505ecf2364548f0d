/*
 * Turns save names into files in one folder and moves JSON in and out of them. Saving goes from
 * JSON text to a record to an atomic file write; loading undoes those stages in reverse and hands
 * the parsed JSON to a reader made by the Load template. Each stage that fails logs its reason and
 * returns false, so later stages can rely on the earlier ones. Every operation checks the name
 * before it builds a path.
 */
#include "game/core/IOManager.h"

#include <filesystem>
#include <unordered_set>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/serialization/RemotingRecord.h"
#include "engine/storage/AtomicFile.h"
#include "engine/core/DataPath.h"

FL_REGISTER(IOManager)

namespace {
// French for "The save name does not exist"; Load and Delete both log it.
constexpr const char* kMissingSave = "Le nom de sauvegarde n'existe pas";
}

std::string IOManager::SaveFolder() { return fl::DataPath::Persistent() + "/Scriptables"; }

std::string IOManager::FilePath(const std::string& saveName) { return SaveFolder() + "/" + saveName; }

bool IOManager::CheckName(const std::string& saveName, const char* operation) {
    const char* why = nullptr;
    // The first reason found is the one logged. The character set below is built with an explicit
    // length of 3, because its NUL would otherwise end the string and go unchecked. Thus "slot1"
    // passes, while "a/b" and "a\b" are refused on every platform.
    if (saveName.empty()) why = "it is empty";
    else if (saveName == "." || saveName == "..") why = "it names a folder";
    else if (saveName.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        why = "it holds a path separator or a NUL character";
    if (!why) return true;
    fl::Log::Error(std::string("IOManager.") + operation + ": refused the save name \"" + saveName + "\": " + why +
                   "; a save name must be a plain file name inside " + SaveFolder());
    return false;
}

bool IOManager::IsSaveDirectory(const std::string&) const {
    std::error_code ec;
    // With an error code passed, a failed query returns false instead of throwing, so it counts as
    // no folder.
    return std::filesystem::is_directory(SaveFolder(), ec);
}

void IOManager::CheckDirectory(const std::string& saveName) {
    if (IsSaveDirectory(saveName)) {
        SweepTemporaries();
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(SaveFolder(), ec);
    // Only logged, not returned: the caller carries on and its own file step decides the result.
    if (ec) fl::Log::Error("IOManager: cannot create the save folder \"" + SaveFolder() + "\": " + ec.message());
}

void IOManager::SweepTemporaries() {
    // Once per folder and run, before this run writes there: saves killed mid-write leave these.
    static std::unordered_set<std::string> swept;
    const std::string folder = SaveFolder();
    // insert reports false in second when the folder is already in the set, so one call both tests
    // and marks it.
    if (!swept.insert(folder).second) return;
    if (int removed = fl::AtomicFile::RemoveStaleTemporaries(folder); removed > 0)
        fl::Log::Info("IOManager: removed " + std::to_string(removed) + " unfinished save file" +
                      (removed == 1 ? "" : "s") + " left in \"" + folder + "\" by an earlier run");
}

namespace {
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    // The separator goes before every entry but the first: "a" and "b" give "a; b".
    for (const std::string& e : lines) all += (all.empty() ? "" : "; ") + e;
    return all;
}
}  // namespace

bool IOManager::SaveJson(const std::string& saveName, const nlohmann::json& fields,
                         const std::vector<std::string>& problems) {
    if (!CheckName(saveName, "Save")) return false;
    CheckDirectory(saveName);
    const std::string path = FilePath(saveName);
    // These were collected while the fields were being converted, so a value that could not be
    // read back stops the save before any byte is written.
    if (!problems.empty()) {
        fl::Log::Error("IOManager.Save: cannot write \"" + path + "\": Load could not read back " + Joined(problems) +
                       "; the file was left as it was");
        return false;
    }
    std::string text;
    try {
        text = fields.dump();
    } catch (const nlohmann::json::exception& e) {
        // Text fields that are not valid UTF-8 cannot become JSON.
        fl::Log::Error("IOManager.Save: cannot write \"" + path + "\": " + e.what() + "; the file was left as it was");
        return false;
    }
    const std::string bytes = fl::RemotingRecord::WriteString(text);
    // An empty result is how WriteString reports failure here, so it must not reach the file
    // write, where it would replace the earlier save.
    if (bytes.empty()) {
        fl::Log::Error("IOManager.Save: cannot write \"" + path + "\": the JSON text of " + std::to_string(text.size()) +
                       " bytes is too long for one record; the file was left as it was");
        return false;
    }
    std::string error;
    if (!fl::AtomicFile::Write(path, bytes, error)) {
        m_WriteFailures.Failed(fl::LogLevel::Error, "IOManager.Save: " + error);
        return false;
    }
    // Both outcomes of the write are reported to m_WriteFailures; the refusals above bypass it and
    // are logged each time.
    m_WriteFailures.Succeeded();
    return true;
}

bool IOManager::LoadText(const std::string& saveName, const Reader& read) {
    if (!CheckName(saveName, "Load")) return false;
    CheckDirectory(saveName);
    const std::string path = FilePath(saveName);
    std::error_code ec;
    // A query that fails also returns false here, so it is reported as a missing save.
    if (!std::filesystem::exists(path, ec)) {
        fl::Log::Warning(kMissingSave);
        return false;
    }
    std::string bytes, error;
    if (!fl::AtomicFile::Read(path, bytes, error)) {
        fl::Log::Error("IOManager.Load: " + error);
        return false;
    }
    fl::RemotingRecord::ReadResult record = fl::RemotingRecord::ReadString(bytes);
    if (!record.ok) {
        fl::Log::Error("IOManager.Load: \"" + path + "\" is not a save file: " + record.error +
                       "; nothing was changed");
        return false;
    }
    // The last argument turns exceptions off: bad text gives a discarded value, tested next,
    // instead of a throw.
    nlohmann::json j = nlohmann::json::parse(record.text, nullptr, false);
    if (j.is_discarded()) {
        fl::Log::Error("IOManager.Load: \"" + path + "\" holds text that is not JSON; nothing was changed");
        return false;
    }
    std::vector<std::string> errors, warnings;
    // The reader fills both lists. Errors refuse the load, and its warnings are then not logged;
    // warnings alone are logged below and the load still succeeds.
    if (!read(j, path, errors, warnings)) {
        fl::Log::Error("IOManager.Load: \"" + path + "\" does not fit the object: " + Joined(errors) +
                       "; nothing was changed");
        return false;
    }
    if (!warnings.empty()) fl::Log::Warning("IOManager.Load: \"" + path + "\": " + Joined(warnings));
    return true;
}

void IOManager::Delete(const std::string& saveName) {
    if (!CheckName(saveName, "Delete")) return;
    // Unlike Save and Load, deleting does not create a missing folder; there is nothing in it to
    // delete.
    if (IsSaveDirectory(saveName)) SweepTemporaries();
    const std::string path = FilePath(saveName);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        fl::Log::Warning(kMissingSave);
        return;
    }
    // remove would also take an empty directory, so anything but a regular file is turned away
    // first.
    if (!std::filesystem::is_regular_file(path, ec)) {
        fl::Log::Error("IOManager.Delete: \"" + path + "\" is not a save file; left in place");
        return;
    }
    // remove returns false without an error code when the file vanished after the check above;
    // that case is logged as "unknown cause".
    if (!std::filesystem::remove(path, ec) || ec)
        fl::Log::Error("IOManager.Delete: cannot delete \"" + path + "\": " + (ec ? ec.message() : "unknown cause"));
}
