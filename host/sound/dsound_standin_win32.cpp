/*
 * Gives a loaded module a DirectSound of its own, built on the host's softsound device.
 * dsound_standin_attach points the module's dsound.dll import of DirectSoundCreate at
 * dsound_standin_create, which wraps a softsound device in a Device. A Device makes Buffer objects
 * around softsound buffers and keeps a list of the ones still alive; Buffer3D is a second
 * interface on a Buffer that shares its lifetime. Every object is reference counted and deletes
 * itself when its count reaches zero. When the device's last reference goes, each listed Buffer is
 * cut loose and from then on returns kNoDevice, so the module may release the device and its
 * buffers in either order.
 */
#include "host/sound/dsound_standin_win32.h"

#include "host/load/import_patch_win32.h"
#include "platform/softsound/softsound.h"

#include <algorithm>
#include <vector>

namespace {

// The interface identifiers the stand-in answers to.
const GUID kUnknownId = {0x00000000, 0x0000, 0x0000,
                         {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID kDirectSoundId = {0x279AFA83, 0x4981, 0x11CE,
                             {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID kBufferId = {0x279AFA85, 0x4981, 0x11CE,
                        {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID kBuffer3DId = {0x279AFA86, 0x4981, 0x11CE,
                          {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

bool same(REFIID a, const GUID& b) { return IsEqualGUID(a, b) != 0; }

// DirectSound's answer for a call on an object whose device is gone.
constexpr HRESULT kNoDevice = HRESULT(kSoundNoDriver);

// Declared ahead because a Buffer holds a Device pointer, and Buffer::Release, defined after
// Device, calls its forget.
class Device;

// A sound buffer: a softsound buffer behind the IDirectSoundBuffer interface. Its device forgets
// the softsound buffer when it closes (closing frees the buffers made on it); the object lives on
// until its last reference goes and then answers every call with "no device".
class Buffer final : public IDirectSoundBuffer {
public:
    // A new buffer starts with one reference, the one CreateSoundBuffer or DuplicateSoundBuffer
    // hands to the module; every working call is forwarded to buffer_.
    Buffer(Device* device, SoundBuffer* buffer) : device_(device), buffer_(buffer) {}

    // Called only by Device::Release after the device closes. With both pointers null, every
    // forwarding method returns kNoDevice, and Release neither frees the softsound buffer nor
    // touches the device.
    void forget_device() {
        device_ = nullptr;
        buffer_ = nullptr;
    }
    SoundBuffer* handle() const { return buffer_; }

    STDMETHODIMP QueryInterface(REFIID id, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetCaps(LPDSBCAPS) override { return E_NOTIMPL; }
    STDMETHODIMP GetCurrentPosition(LPDWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetFormat(LPWAVEFORMATEX, DWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetVolume(LPLONG) override { return E_NOTIMPL; }
    STDMETHODIMP GetPan(LPLONG) override { return E_NOTIMPL; }
    STDMETHODIMP GetFrequency(LPDWORD) override { return E_NOTIMPL; }
    // The status is written whenever the caller passed a pointer, even when the call fails; it is
    // 0 unless softsound filled it in.
    STDMETHODIMP GetStatus(LPDWORD status) override {
        if (buffer_ == nullptr) return kNoDevice;
        uint32_t value = 0;
        HRESULT r = sound_buffer_get_status(buffer_, &value);
        if (status != nullptr) *status = value;
        return r;
    }
    STDMETHODIMP Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) override {
        return DSERR_ALREADYINITIALIZED;
    }
    STDMETHODIMP Lock(DWORD offset, DWORD bytes, LPVOID* region1, LPDWORD length1,
                      LPVOID* region2, LPDWORD length2, DWORD flags) override {
        if (buffer_ == nullptr) return kNoDevice;
        // Softsound gets 32-bit counters of its own, passed only where the caller asked for a
        // length, so a null length pointer stays null for softsound; the counts are then copied
        // out as DWORDs.
        uint32_t n1 = 0;
        uint32_t n2 = 0;
        HRESULT r = sound_buffer_lock(buffer_, offset, bytes, region1, length1 ? &n1 : nullptr,
                                      region2, length2 ? &n2 : nullptr, flags);
        if (length1 != nullptr) *length1 = n1;
        if (length2 != nullptr) *length2 = n2;
        return r;
    }
    STDMETHODIMP Play(DWORD reserved, DWORD priority, DWORD flags) override {
        return buffer_ ? sound_buffer_play(buffer_, reserved, priority, flags) : kNoDevice;
    }
    STDMETHODIMP SetCurrentPosition(DWORD position) override {
        return buffer_ ? sound_buffer_set_position(buffer_, position) : kNoDevice;
    }
    STDMETHODIMP SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
    STDMETHODIMP SetVolume(LONG volume) override {
        return buffer_ ? sound_buffer_set_volume(buffer_, volume) : kNoDevice;
    }
    STDMETHODIMP SetPan(LONG pan) override {
        return buffer_ ? sound_buffer_set_pan(buffer_, pan) : kNoDevice;
    }
    STDMETHODIMP SetFrequency(DWORD frequency) override {
        return buffer_ ? sound_buffer_set_frequency(buffer_, frequency) : kNoDevice;
    }
    STDMETHODIMP Stop() override { return buffer_ ? sound_buffer_stop(buffer_) : kNoDevice; }
    STDMETHODIMP Unlock(LPVOID region1, DWORD length1, LPVOID region2, DWORD length2) override {
        return buffer_ ? sound_buffer_unlock(buffer_, region1, length1, region2, length2)
                       : kNoDevice;
    }
    STDMETHODIMP Restore() override { return buffer_ ? sound_buffer_restore(buffer_) : kNoDevice; }

private:
    // Private, so a buffer is deleted only by its own Release once its count reaches zero.
    ~Buffer() = default;
    Device* device_;
    SoundBuffer* buffer_;
    ULONG references_ = 1;
};

// The 3D interface of a buffer made with the 3D control: it shares the buffer's reference count
// (a sound library asks for it to learn that the buffer has it); positioning sound in space is
// not part of the stand-in.
class Buffer3D final : public IDirectSound3DBuffer {
public:
    // Made only by Buffer::QueryInterface, which has already added the reference this object holds
    // on owner_.
    explicit Buffer3D(Buffer* owner) : owner_(owner) {}

    // Every query goes to the buffer, so asking the 3D object for IUnknown or the buffer interface
    // yields the Buffer itself, not this object.
    STDMETHODIMP QueryInterface(REFIID id, void** out) override {
        return owner_->QueryInterface(id, out);
    }
    // Each reference on the 3D object also holds one on the buffer, and the count returned is the
    // buffer's.
    STDMETHODIMP_(ULONG) AddRef() override {
        ++references_;
        return owner_->AddRef();
    }
    STDMETHODIMP_(ULONG) Release() override {
        // owner_ is read before delete this, because the fields are gone afterwards and the buffer
        // reference this object held must still be dropped.
        Buffer* owner = owner_;
        if (--references_ == 0) delete this;
        return owner->Release();
    }
    STDMETHODIMP GetAllParameters(LPDS3DBUFFER) override { return E_NOTIMPL; }
    STDMETHODIMP GetConeAngles(LPDWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetConeOrientation(LPD3DVECTOR) override { return E_NOTIMPL; }
    STDMETHODIMP GetConeOutsideVolume(LPLONG) override { return E_NOTIMPL; }
    STDMETHODIMP GetMaxDistance(LPD3DVALUE) override { return E_NOTIMPL; }
    STDMETHODIMP GetMinDistance(LPD3DVALUE) override { return E_NOTIMPL; }
    STDMETHODIMP GetMode(LPDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetPosition(LPD3DVECTOR) override { return E_NOTIMPL; }
    STDMETHODIMP GetVelocity(LPD3DVECTOR) override { return E_NOTIMPL; }
    STDMETHODIMP SetAllParameters(LPCDS3DBUFFER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetConeAngles(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetConeOrientation(D3DVALUE, D3DVALUE, D3DVALUE, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP SetConeOutsideVolume(LONG, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetMaxDistance(D3DVALUE, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetMinDistance(D3DVALUE, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetMode(DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetPosition(D3DVALUE, D3DVALUE, D3DVALUE, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetVelocity(D3DVALUE, D3DVALUE, D3DVALUE, DWORD) override { return E_NOTIMPL; }

private:
    ~Buffer3D() = default;
    Buffer* owner_;
    ULONG references_ = 1;
};

// The device: a softsound device behind the IDirectSound interface.
class Device final : public IDirectSound {
public:
    // Takes over the softsound device made by dsound_standin_create; it is released only when this
    // object's count reaches zero.
    explicit Device(SoundDevice* device) : device_(device) {}

    // A buffer that goes away before the device.
    void forget(Buffer* buffer) {
        // Dropping the pointer keeps Release from calling forget_device on a deleted Buffer.
        buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
    }

    STDMETHODIMP QueryInterface(REFIID id, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        // Only the IUnknown and IDirectSound identifiers are answered, both with this same object
        // and a new reference; for any other identifier *out stays null.
        if (!same(id, kUnknownId) && !same(id, kDirectSoundId)) return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IDirectSound*>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        if (--references_ != 0) return references_;
        // Closing the device frees its buffers; the objects still held answer "no device".
        for (Buffer* b : buffers_) b->forget_device();
        // The buffers' handles were nulled just above, so none of them calls into softsound after
        // this frees them.
        sound_device_release(device_);
        delete this;
        return 0;
    }

    STDMETHODIMP CreateSoundBuffer(LPCDSBUFFERDESC description, LPLPDIRECTSOUNDBUFFER out,
                                   IUnknown* outer) override {
        if (out == nullptr) return DSERR_INVALIDPARAM;
        *out = nullptr;
        // From here on *out stays null on every failure, so the module never gets a pointer from a
        // failed call.
        if (outer != nullptr) return DSERR_NOAGGREGATION;
        // The description is read as the platform's record: the same first 20 bytes.
        SoundBuffer* buffer = nullptr;
        HRESULT r = sound_device_create_buffer(
            device_, reinterpret_cast<const SoundBufferDescription*>(description), &buffer);
        // A softsound failure code is passed back unchanged, and no Buffer object is made.
        if (FAILED(r)) return r;
        *out = adopt(buffer);
        return DS_OK;
    }
    STDMETHODIMP GetCaps(LPDSCAPS) override { return E_NOTIMPL; }
    STDMETHODIMP DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original,
                                      LPLPDIRECTSOUNDBUFFER out) override {
        if (out == nullptr) return DSERR_INVALIDPARAM;
        *out = nullptr;
        // Only this device's own buffers can be duplicated.
        auto mine = std::find(buffers_.begin(), buffers_.end(), original);
        // A buffer from another device, or one already released and so forgotten, is not in
        // buffers_ and is refused. The copy is a new Buffer with its own count of one.
        if (original == nullptr || mine == buffers_.end()) return DSERR_INVALIDPARAM;
        SoundBuffer* copy = nullptr;
        HRESULT r = sound_device_duplicate_buffer(device_, (*mine)->handle(), &copy);
        if (FAILED(r)) return r;
        *out = adopt(copy);
        return DS_OK;
    }
    STDMETHODIMP SetCooperativeLevel(HWND window, DWORD level) override {
        return sound_device_set_cooperative_level(device_, window, level);
    }
    STDMETHODIMP Compact() override { return DS_OK; }
    STDMETHODIMP GetSpeakerConfig(LPDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetSpeakerConfig(DWORD) override { return E_NOTIMPL; }
    // The device is ready from creation, so a later Initialize is refused.
    STDMETHODIMP Initialize(LPCGUID) override { return DSERR_ALREADYINITIALIZED; }

private:
    ~Device() = default;
    // Every Buffer the device makes comes through here, so buffers_ lists each live Buffer until
    // its Release calls forget; the returned pointer carries the module's single reference.
    Buffer* adopt(SoundBuffer* handle) {
        auto* buffer = new Buffer(this, handle);
        buffers_.push_back(buffer);
        return buffer;
    }
    SoundDevice* device_;
    ULONG references_ = 1;
    // Not owned: each Buffer deletes itself, and forget keeps the list free of deleted ones.
    std::vector<Buffer*> buffers_;
};

HRESULT Buffer::QueryInterface(REFIID id, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (same(id, kUnknownId) || same(id, kBufferId)) {
        AddRef();
        *out = static_cast<IDirectSoundBuffer*>(this);
        return S_OK;
    }
    // The 3D interface is offered only while the device lives and softsound accepts the 3D query
    // for this buffer. Each successful query makes a new Buffer3D object.
    if (same(id, kBuffer3DId) && buffer_ != nullptr) {
        HRESULT r = sound_buffer_query_3d(buffer_);
        if (FAILED(r)) return r;
        AddRef();  // the 3D interface holds the buffer
        *out = static_cast<IDirectSound3DBuffer*>(new Buffer3D(this));
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG Buffer::Release() {
    // On the last reference, while the device lives, the buffer leaves the device's list and then
    // its softsound buffer is freed. After the device has closed, softsound has already freed it,
    // so only the object goes.
    if (--references_ != 0) return references_;
    if (device_ != nullptr) {
        device_->forget(this);
        sound_buffer_release(buffer_);
    }
    delete this;
    return 0;
}

constexpr uint16_t kDirectSoundCreateOrdinal = 1;

}  // namespace

// Checks run in order: a null out is refused before anything is written, then an outer object,
// then any device identifier. A softsound failure returns with *out still null; on success the
// module holds the Device's one reference.
HRESULT WINAPI dsound_standin_create(LPCGUID device_id, LPDIRECTSOUND* out, LPUNKNOWN outer) {
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer != nullptr) return DSERR_NOAGGREGATION;
    if (device_id != nullptr) return DSERR_NODRIVER;
    SoundDevice* device = nullptr;
    HRESULT r = sound_device_create(&device);
    if (FAILED(r)) return r;
    *out = new Device(device);
    return DS_OK;
}

bool dsound_standin_attach(void* module, std::string* error) {
    // One table entry, with the name, its ordinal and the replacement function, so an import in
    // either form is redirected.
    const ImportStandIn stand_ins[] = {{"DirectSoundCreate", kDirectSoundCreateOrdinal,
                                        reinterpret_cast<void*>(&dsound_standin_create)}};
    return redirect_imports(static_cast<HMODULE>(module), "dsound.dll", stand_ins,
                            sizeof stand_ins / sizeof stand_ins[0], error);
}
