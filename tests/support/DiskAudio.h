#pragma once
// Hears what the game really plays: SDL's disk audio driver writes the mixed output to a file in
// real time, so a test can look for signal (or silence) in the samples the device sent out.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace fl::test {

class DiskAudio {
public:
    // Closes any open device and opens the disk device writing into `file`: from now on the file
    // grows by the mixed output, silence included.
    explicit DiskAudio(std::string file) : m_File(std::move(file)) {
        Save("SDL_AUDIODRIVER", m_Driver);
        Save("SDL_DISKAUDIOFILE", m_DiskFile);
        AudioDevice::SetEnabled(false);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_File.c_str(), 1);
        AudioDevice::SetEnabled(true);
        m_Open = AudioDevice::Ensure();
    }
    bool Open() const { return m_Open; }
    ~DiskAudio() {
        AudioDevice::SetEnabled(false);
        Restore("SDL_AUDIODRIVER", m_Driver);
        Restore("SDL_DISKAUDIOFILE", m_DiskFile);
        AudioDevice::SetEnabled(true);
    }
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    // Whether this SDL can write audio to a file at all (the device opens on demand).
    static bool Available() {
        for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
            if (std::string(SDL_GetAudioDriver(i)) == "disk") return true;
        return false;
    }

    // Bytes the device has written so far (16-bit stereo at the device's rate).
    size_t Written() const {
        std::ifstream in(m_File, std::ios::binary | std::ios::ate);
        return in ? static_cast<size_t>(in.tellg()) : 0;
    }

    // Lets the device play for `seconds` of real time, closes it and returns the samples written
    // from byte `from` on.
    std::vector<int16_t> Finish(double seconds, size_t from = 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        AudioDevice::SetEnabled(false);
        std::ifstream in(m_File, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> samples;
        for (size_t i = from & ~size_t{3}; i + 1 < bytes.size(); i += 2)
            samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
        return samples;
    }

    static int Peak(const std::vector<int16_t>& samples) {
        int peak = 0;
        for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        return peak;
    }

private:
    static void Save(const char* name, std::string& into) {
        const char* v = std::getenv(name);
        into = v ? std::string(1, '=') + v : "";
    }
    static void Restore(const char* name, const std::string& saved) {
        if (saved.empty()) unsetenv(name);
        else setenv(name, saved.c_str() + 1, 1);
    }

    std::string m_File;
    bool m_Open = false;
    std::string m_Driver, m_DiskFile;  // "=value" when set before, "" when unset
};

}  // namespace fl::test
