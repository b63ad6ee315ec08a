// The Win32 host's DirectSound: a stand-in that a module gets in place of dsound.dll, so the
// module's sound plays on the host's own software device (platform/softsound, linked into the
// host) and the host mixes, reports and records it exactly as the native host does. The real
// DirectSound is never started: no sound card is needed and the system's sound layer stays
// silent, whatever the machine or Wine prefix.
//
// What a module may import from dsound.dll is DirectSoundCreate (by name or as ordinal 1). The
// device and buffer objects answer the calls a sound library makes (platform/sound_platform.h:
// create, duplicate, lock and unlock, play, stop, position, status, restore, pan, volume,
// frequency, cooperative level, the 3D-buffer query); the rest answer E_NOTIMPL.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <string>

// Called right after the module is loaded, before any of its code but its DLL entry runs:
// points its imports from dsound.dll to the stand-in. False with *error when the module imports
// something else from dsound.dll, or its import directory is damaged.
bool dsound_standin_attach(void* module, std::string* error);

// What the module calls in place of DirectSoundCreate: a device on the host's software device
// (the default device only: no device identifier, no outer object).
HRESULT WINAPI dsound_standin_create(LPCGUID device_id, LPDIRECTSOUND* out, LPUNKNOWN outer);
