// The song's transport: what the audio keys and the song commands do to the
// engine's song record. The engine plays nothing itself; it queues effects.
#include "editor/engine.h"

namespace brindlet {

void EditorEngine::pauseAudio() {
  audioPlaying = false;
  effect(Effect::of(EffectType::audioPause));
}

}  // namespace brindlet
