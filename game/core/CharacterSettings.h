#pragma once
// Character tuning kept in GameConfig; no values yet.

class CharacterSettings {
public:
    template <class V>
    void Fields(V&) {}
};
