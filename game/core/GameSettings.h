#pragma once
// Game-wide tuning kept in GameConfig; no values yet.

class GameSettings {
public:
    template <class V>
    void Fields(V&) {}
};
