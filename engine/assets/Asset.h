#pragma once
// Base of configuration assets and other data objects loaded from assets/ (not scene objects).
#include <string>

#include "engine/core/Reflect.h"

namespace fl {

class Asset : public Object {
    FL_ABSTRACT(Asset, Object)
public:
    // Path under assets/ it was loaded from; empty for assets made in code.
    const std::string& AssetPath() const { return m_AssetPath; }

private:
    friend class AssetDatabase;
    std::string m_AssetPath;
};

}  // namespace fl
