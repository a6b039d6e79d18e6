#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace zf {

using Guid = std::array<uint8_t, 16>;

// A source of random GUIDs; answers false when it cannot make one.
using GuidSource = std::function<bool(Guid&)>;

// Replaces the generator (tests); an empty function restores the built-in one.
void SetGuidSource(GuidSource source);

// Canonical upper-case 8-4-4-4-12 form, without braces.
std::string GuidToString(const Guid& g);

// "N" + the 32 hex digits of a fresh GUID. Throws EComponentError "Connot Create GUID".
std::string NewGuidName();

} // namespace zf
