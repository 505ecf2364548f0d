// The save file reader. Each input is taken two ways: as the bytes of a save file, and as a JSON text
// framed into a valid record by the writer. Promises: the record reader accepts exactly what the
// writer writes; a load that fails changes no field; what a load took in, a save writes and the next
// load reads back equal.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "engine/assets/Asset.h"
#include "support/SaveProbe.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/RemotingRecord.h"
#include "engine/storage/AtomicFile.h"
#include "engine/core/DataPath.h"
#include "game/core/GameStates.h"
#include "game/core/IOManager.h"

namespace {

using savetest::SaveProbe;
using savetest::Tuning;

IOManager* g_IO = nullptr;
std::string g_Folder;

std::string Fields(fl::Object& o) { return fl::WriteFieldsJson(o).dump(); }

void WriteSave(const std::string& name, std::string_view bytes) {
    std::string error;
    FUZZ_CHECK(fl::AtomicFile::Write(IOManager::SaveFolder() + "/" + name, bytes, error), error);
}

// Loads the save `bytes` into a probe and holds the load to its promises.
void CheckLoad(std::string_view bytes) {
    WriteSave("probe", bytes);
    SaveProbe probe;
    const std::string before = Fields(probe);
    if (!g_IO->Load("probe", probe)) {
        FUZZ_CHECK(Fields(probe) == before, "a failed load changed fields: " + Fields(probe));
        return;
    }
    const std::string loaded = Fields(probe);
    FUZZ_CHECK(g_IO->Save("again", probe), "what was loaded cannot be saved: " + loaded);
    SaveProbe back;
    back.Count = -1;
    back.Text = "other";
    FUZZ_CHECK(g_IO->Load("again", back), "a save of loaded fields does not load: " + loaded);
    FUZZ_CHECK(Fields(back) == loaded, "saved and loaded again differs: " + loaded + " / " + Fields(back));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fl::Log::SetQuiet(true);
    g_Folder = fuzz::ScratchFolder("fuzz-save");
    fl::DataPath::SetOverride(g_Folder);
    std::filesystem::create_directories(IOManager::SaveFolder());
    g_IO = fl::SceneObject::Create("IO")->AddComponent<IOManager>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The bytes as a whole save file.
    const fl::RemotingRecord::ReadResult record = fl::RemotingRecord::ReadString(input);
    if (record.ok) {
        FUZZ_CHECK(fl::RemotingRecord::WriteString(record.text) == input, "the reader took bytes the writer would not write");
    } else {
        FUZZ_CHECK(!record.error.empty(), "a rejected record has no error text");
    }
    CheckLoad(input);

    // The bytes as the JSON text of a save, framed the way Save frames it.
    const std::string framed = fl::RemotingRecord::WriteString(input);
    const fl::RemotingRecord::ReadResult unframed = fl::RemotingRecord::ReadString(framed);
    FUZZ_CHECK(unframed.ok && unframed.text == input, "a framed text does not read back: " + unframed.error);
    CheckLoad(framed);
    return 0;
}
