/*
 * One SoundHooks per process, built on the first call and shared afterwards.
 */
#include "host/sound/sound_hook.h"

SoundHooks& sound_hooks() {
    static SoundHooks hooks;
    return hooks;
}
