#pragma once
// Saves the stored fields of a configuration object as JSON in one remoting string record, in
// files under <persistent data directory>/Scriptables/, and loads them back.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/storage/RepeatedFailure.h"
#include "game/core/MonoSingleton.h"

class IOManager : public OrvaneLibrary::Core::MonoSingleton<IOManager> {
    FL_OBJECT(IOManager, OrvaneLibrary::Core::MonoSingleton<IOManager>)
public:
    int ExecutionOrder() const override { return -30; }

    // Writes the save through a temporary file, so a failure leaves any earlier save intact.
    // True when the file was written. A value Load could not read back fails the save.
    template <class T>
    bool Save(const std::string& saveName, T& scriptable) {
        static_assert(Storable<T>, "Save takes an engine object or a record with a Fields list");
        std::vector<std::string> problems;
        nlohmann::json fields = ToJson(scriptable, problems);
        return SaveJson(saveName, fields, problems);
    }

    // Reads a save written by Save into scriptable. Anything that is not exactly such a file is
    // reported with the file's path and leaves every field of scriptable as it was. A reference to
    // a scene object of an earlier run is left as it was, with a warning; the rest still loads.
    template <class T>
    bool Load(const std::string& saveName, T& scriptable) {
        static_assert(Storable<T>, "Load takes an engine object or a record with a Fields list");
        return LoadText(saveName, [&](const nlohmann::json& j, const std::string& where, std::vector<std::string>& errors,
                                      std::vector<std::string>& warnings) {
            return ReadInto(scriptable, j, where, errors, warnings);
        });
    }

    void Delete(const std::string& saveName);

    // The folder of the save files, without a trailing slash.
    static std::string SaveFolder();

private:
    // A save that fails every frame logs once; the repeats are counted.
    fl::RepeatedFailure m_WriteFailures{"IOManager.Save: writing saves"};

    template <class T>
    static constexpr bool Storable = std::is_base_of_v<fl::Object, T> || fl::detail::Record<T>;
    using Reader = std::function<bool(const nlohmann::json&, const std::string&, std::vector<std::string>& errors,
                                      std::vector<std::string>& warnings)>;

    bool SaveJson(const std::string& saveName, const nlohmann::json& fields, const std::vector<std::string>& problems);
    bool LoadText(const std::string& saveName, const Reader& read);
    bool IsSaveDirectory(const std::string& saveName) const;
    void CheckDirectory(const std::string& saveName);
    void SweepTemporaries();
    // A name must stay a single file inside the folder.
    static bool CheckName(const std::string& saveName, const char* operation);
    static std::string FilePath(const std::string& saveName);

    template <class T>
    static nlohmann::json ToJson(T& value, std::vector<std::string>& problems) {
        if constexpr (std::is_base_of_v<fl::Object, T>) {
            return fl::WriteFieldsJson(value, &fl::RefCodec::Persistent(), &problems);
        } else {
            nlohmann::json out = nlohmann::json::object();
            fl::JsonFieldWriter w(out, &fl::RefCodec::Persistent());
            w.ReportUnreadable(&problems, "");
            const std::string root;
            return w.Encode(value, &root);
        }
    }

    // Reads into a scratch copy first and copies it over only when the whole text fitted, so a bad
    // file changes nothing.
    template <class T>
    static bool ReadInto(T& target, const nlohmann::json& j, const std::string& where, std::vector<std::string>& errors,
                         std::vector<std::string>& warnings) {
        if (!j.is_object()) {
            errors.push_back(where + ": expected an object of fields, got " + std::string(j.type_name()));
            return false;
        }
        if constexpr (std::is_base_of_v<fl::Object, T>) {
            target.OnBeforeStore();
            std::unique_ptr<fl::Object> scratch = target.CreateSameType();
            if (!scratch) {
                errors.push_back(where + ": the type " + target.TypeName() + " cannot be loaded");
                return false;
            }
            fl::CopyFields(target, *scratch);
            const size_t before = errors.size();
            fl::JsonFieldReader r(j, where, errors, &fl::RefCodec::Persistent(), &warnings);
            r.ReadNullFloatsAsNaN(true);
            scratch->VisitFields(r);
            scratch->OnAfterLoad();
            if (errors.size() != before) return false;
            fl::CopyFields(*scratch, target);
            target.OnAfterLoad();
            return true;
        } else {
            static_assert(std::is_copy_assignable_v<T>, "plain records are loaded through a copy");
            T scratch = target;
            const size_t before = errors.size();
            nlohmann::json wrapped = nlohmann::json::object();
            fl::JsonFieldReader r(wrapped, where, errors, &fl::RefCodec::Persistent(), &warnings);
            r.ReadNullFloatsAsNaN(true);
            r.Decode(j, scratch, where);
            if (errors.size() != before) return false;
            target = std::move(scratch);
            return true;
        }
    }
};
