/*
 * Registers ContactLog through FL_REGISTER, at namespace scope in one source file.
 */
#include "PhysicsFixture.h"

#include "engine/core/Register.h"

namespace fl::test {
FL_REGISTER(ContactLog)
}
