// The navigation display installed in the host with the values of a flight, for the frame
// benchmark: the one place where the benchmark touches the host.
//
// The flight: VOR 1 "SPL" usable, 42.5 NM ahead on radial 200 at 240 kt ground speed, the ADF
// station 20 degrees left, VOR 2 "TGO" 25 degrees right, wind from 270 at 25 kt, clock 10:50;
// both bearing pointers shown (VOR 1 and ADF, the selectors as loaded), every readout filled.
// In the rose form the cyan course set shows course 020 with the bar one dot left.
#pragma once

#include "host/gauge/installed_gauge.h"
#include "host/session.h"

#include <memory>

#include <string>
#include <string_view>

class DisplayHarness {
public:
    enum class Form { arc, rose };

    // Loads and installs the display and sets the flight's values; the form starts as arc.
    // False with *error set when the module cannot be loaded, installed or given the values.
    bool start(const std::string& module_path, std::string* error);

    // Switches the display form with its mode knob, as a pilot does.
    void set_form(Form form);
    // Heading shown and true heading, degrees.
    void set_heading(double degrees);

    void update() { session_->advance(1); }  // one frame: the update pass, every element routine
    void draw() { session_->draw(); }        // the draw pass: the tree into the frame
    const Frame& frame() const { return *session_->frame(); }  // after the first draw

    // The installed tree as a reference renderer reads it.
    ElementHeader* root() const { return gauge().root(); }
    const ModuleMemory& memory() const { return gauge().module().memory(); }
    const Image* image(const ElementHeader* element, size_t index) const {
        return gauge().element_image(element, index);
    }
    ElementResult result(const ElementHeader* element) const { return gauge().result(element); }
    std::string_view text(const ElementHeader* element) const;

private:
    void set(std::string_view token_name, double value);
    InstalledGauge& gauge() const { return session_->installed_gauge(0); }
    std::unique_ptr<Session> session_;
    Form form_ = Form::arc;
};
