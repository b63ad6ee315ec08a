// The one-line JSON reports of a session's states: a gauge's elements, the windows, the named
// variables. The script's `dump`, `windows` and `named` and the live panel's /state print them.
#pragma once

#include "host/gauge/installed_gauge.h"
#include "host/panel/panel_windows.h"

#include <string>
#include <vector>

struct NamedVariable;

std::string dump_json(const InstalledGauge& gauge);
std::string windows_json(const PanelWindows& windows);
std::string named_json(const std::vector<NamedVariable>& named);
