#pragma once

class Defaults;

// The user's "glassOpacity": how strongly the overlay's glass is tinted, from 0 to 1.
namespace GlassOpacity {

// A stored value as it is used: outside 0 to 1 it reads as the nearest end, infinities too, and a
// value that is not a number reads as 0.
double valid(double stored);
// "glassOpacity" as stored or registered, made valid; 0 when absent or unreadable.
double stored(const Defaults& defaults);

} // namespace GlassOpacity
