#pragma once
// The sound output, opened through the mixer the first time something plays. Without a device (CI,
// servers) opening fails once with an information line and every later call is a silent no-op.
namespace fl {

class AudioDevice {
public:
    // Opens the device when not yet tried; true when sound can be heard.
    static bool Ensure();
    static bool IsOpen();
    // Off: never open a device (headless runs); closes an open one.
    static void SetEnabled(bool enabled);
    static bool Enabled();

    // Plays a decoded sound on a free channel; the channel, or -1 when none is free or no device.
    static int Play(void* sound, float volume, bool loop);
    static void Stop(int channel);
    static void SetVolume(int channel, float volume);
    // Whether `channel` is still playing `sound`.
    static bool IsPlaying(int channel, const void* sound);
    // Stops every channel playing the sound and frees it (clips call this when they go away).
    static void Release(void* sound);
};

}  // namespace fl
