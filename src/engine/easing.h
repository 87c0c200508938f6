#pragma once
// Easing curves for tweens: a transition family and how it is applied (at the start, the end,
// both, or the middle). Every curve maps 0 to 0 and 1 to 1; Back overshoots (goes below 0 or
// above 1 on the way), Elastic rings and Bounce bounces.
namespace wz {

enum class Trans { Linear, Sine, Quad, Cubic, Quart, Quint, Expo, Circ, Back, Elastic, Bounce };
enum class Ease { In, Out, InOut, OutIn };

// t is clamped to 0..1.
float ease(Trans trans, Ease mode, float t);

}  // namespace wz
