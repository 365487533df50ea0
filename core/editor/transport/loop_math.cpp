/*
 * Computes where playback starts, when it wraps and how a time is shown, keeping no state between
 * calls. playStart and loopWrap share one reading of a loop: its start lies inside, its end
 * outside.
 */
#include "editor/transport/loop_math.h"

#include <algorithm>
#include <cmath>

#include "json/ecma.h"

namespace brindlet {

namespace {

double finiteOrZero(double t) { return std::isfinite(t) ? t : 0; }

}  // namespace

bool hasLoop(std::optional<double> loopStart, std::optional<double> loopEnd) {
  return loopStart.has_value() && loopEnd.has_value();
}

double playStart(double t, double duration, std::optional<double> loopStart, std::optional<double> loopEnd) {
  t = finiteOrZero(t);
  const bool loop = hasLoop(loopStart, loopEnd);
  // Tested before the song's end: with a loop from 10 to 20, asking for 20 or for 3 starts at 10.
  if (loop && (t < *loopStart || t >= *loopEnd)) return *loopStart;
  if (t >= duration - loopEndSlack) return loop ? *loopStart : 0;
  return std::max(t, 0.0);
}

std::optional<double> loopWrap(double previous, double current, std::optional<double> loopStart,
                               std::optional<double> loopEnd) {
  if (!hasLoop(loopStart, loopEnd)) return std::nullopt;
  // In a loop from 10 to 20, going from 19.995 to 20.005 wraps; going from 20 to 20.01 doesn't.
  if (*loopStart <= previous && previous < *loopEnd && current >= *loopEnd) return *loopStart;
  return std::nullopt;
}

double clampTime(double t, double duration) { return std::min(std::max(finiteOrZero(t), 0.0), duration); }

std::string formatTime(double seconds) {
  // The small addend keeps 0.1 + 0.7 (0.7999999999999999) from showing a
  // tenth too few.
  const double tenths = std::floor(std::max(finiteOrZero(seconds), 0.0) * 10 + 0.000001);
  const double minutes = std::floor(tenths / 600);
  // 75.25 s is 752 tenths: 1 minute and 152 left, shown as 1:15.2.
  const int rest = static_cast<int>(std::fmod(tenths, 600));
  std::string text = formatNumber(minutes);
  text += ':';
  if (rest < 100) text += '0';
  text += std::to_string(rest / 10);
  text += '.';
  text += static_cast<char>('0' + rest % 10);
  return text;
}

}  // namespace brindlet
