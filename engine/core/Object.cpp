/*
 * Gives each object a new id, a registry entry for lookup and a counted cell pointing back at it.
 * Destruction clears both links, but the cell itself lives until its last reference is released.
 */
#include "engine/core/Object.h"

#include <unordered_map>

namespace fl {
namespace {
int g_NextInstanceId = 1;

std::unordered_map<int, Object*>& Registry() {
    static std::unordered_map<int, Object*> registry;
    return registry;
}
}  // namespace

namespace detail {
void ReleaseCell(LifeCell* cell) {
    if (--cell->refs == 0) delete cell;
}
}  // namespace detail

Object::Object() : m_InstanceId(g_NextInstanceId++), m_Cell(new detail::LifeCell{this, 1}) {
    Registry().emplace(m_InstanceId, this);
}

Object::~Object() {
    MarkDestroyed();
    detail::ReleaseCell(m_Cell);
}

void Object::MarkDestroyed() {
    // The destructor calls this again after an earlier explicit call; the second pass does
    // nothing.
    if (m_Destroyed) return;
    m_Destroyed = true;
    m_Cell->object = nullptr;
    Registry().erase(m_InstanceId);
}

std::string Object::ToString() const { return m_Name + " (" + TypeName() + ")"; }

Object* Object::FindByInstanceId(int id) {
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}

}  // namespace fl
