// UpdateElements: the update pass. In drawing order, every element that has a routine, hidden or
// not: its own source variables are brought up to date from the token values, then its routine
// is called and what it returns is kept for the dump and the next draw.
#include "host/gauge/installed_gauge.h"

void InstalledGauge::refresh(ModuleVariable& variable) { tokens_.refresh(variable); }

void InstalledGauge::update_elements() {
    if (!elements_installed_) {
        error("UpdateElements before InstallElements: nothing updated");
        return;
    }
    const uint64_t generation = generation_;
    for (size_t i = 0; i < elements_.size(); ++i) {
        ElementHeader& e = *elements_[i].header;
        ElementResult r = elements_[i].result;
        if (!elements_[i].routines_callable) continue;  // a routine outside the module's code: never called
        switch (e.kind) {
        case kElementNeedle: {
            NeedleElement& n = reinterpret_cast<NeedleElement&>(e);
            refresh(n.source);
            if (n.update == nullptr) continue;
            r.value = n.update(&n.source);
            break;
        }
        case kElementIcon: {
            IconElement& icon = reinterpret_cast<IconElement&>(e);
            refresh(icon.source);
            if (icon.update == nullptr) continue;
            r.value = icon.update(&icon.source);
            break;
        }
        case kElementSprite: {
            SpriteElement& s = reinterpret_cast<SpriteElement&>(e);
            bool any = false;
            for (int c = 0; c < 3; ++c) {
                SpriteChannel& channel = s.channels[c];
                refresh(channel.source);
                if (channel.update == nullptr) continue;
                r.channels[c] = channel.update(&channel.source);
                any = true;
            }
            if (!any) continue;
            break;
        }
        case kElementString: {
            StringElement& s = reinterpret_cast<StringElement&>(e);
            for (ModuleVariable& source : s.sources) refresh(source);
            if (s.update == nullptr) continue;
            // The routine gets the 8 value bytes of its first source as a number, whatever the
            // token holds.
            r.value = s.update(s.sources[0].value.number);
            break;
        }
        default:
            continue;  // static images have no routine
        }
        // A routine may call services: one that killed or reinstalled the tree ends the pass.
        if (generation_ != generation) return;
        r.ran = true;
        elements_[i].result = r;
    }
}
