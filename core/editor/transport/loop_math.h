// The song's loop arithmetic, shared by the engine's song keys and, through
// the page boundary, by the song player's 10 ms watch and the audio strip.
// Plain numbers in and out: times in seconds, a loop end that is not set is
// none. A time that is not a finite number counts as 0.
#pragma once

#include <optional>
#include <string>

namespace brindlet {

// Play within this much of the song's end starts again from the beginning.
inline constexpr double loopEndSlack = 0.05;

// Both loop ends are set.
bool hasLoop(std::optional<double> loopStart, std::optional<double> loopEnd);

// Where play asked for at `t` starts: the loop start when a loop is set and t
// lies outside it; otherwise the beginning (or the loop start) when t is
// within loopEndSlack of the end; otherwise t, not below 0.
double playStart(double t, double duration, std::optional<double> loopStart, std::optional<double> loopEnd);

// The loop start when the playhead went from inside the loop to its end or
// beyond between two watches; none otherwise, so a playhead that was outside
// the loop is never pulled back into it.
std::optional<double> loopWrap(double previous, double current, std::optional<double> loopStart,
                               std::optional<double> loopEnd);

// t held within 0 and the duration.
double clampTime(double t, double duration);

// m:ss.s, truncated to the tenth; minutes grow past 59. Negative times show
// as 0:00.0.
std::string formatTime(double seconds);

}  // namespace brindlet
