#pragma once
// Records that tests fill tables with: presets from (data type, value) pairs and resolution
// entries with the values a test cares about written out at the call.

#include "records.h"

#include <initializer_list>
#include <utility>

// A preset holding `entries` in order.
inline PresetRecord preset(std::initializer_list<std::pair<int, int>> entries) {
    PresetRecord r;
    for (const auto& [dt, v] : entries) {
        r.DataType[std::size_t(r.Count)] = int16_t(dt);
        r.Value[std::size_t(r.Count)] = v;
        ++r.Count;
    }
    return r;
}

// A resolution entry with every timing field given (INumber, Mode and VFreq stay 0).
inline ResolutionRecord entry(const char* name, int w, int h, double hfreq, int htotal, int vtotal,
                              int hsync, int vsync, int hpos, int vpos, const char* sync,
                              const char* flags = "R") {
    ResolutionRecord r;
    r.Name = QString::fromLatin1(name);
    r.HWidth = int16_t(w);
    r.VHeight = int16_t(h);
    r.HFreq = hfreq;
    r.HTotal = int16_t(htotal);
    r.VTotal = int16_t(vtotal);
    r.HSync = int16_t(hsync);
    r.VSync = int16_t(vsync);
    r.HPos = int16_t(hpos);
    r.VPos = int16_t(vpos);
    r.Sync = QString::fromLatin1(sync);
    r.Flags = QString::fromLatin1(flags);
    return r;
}

// The 640 x 480 entry of the shipped table.
inline ResolutionRecord vga() {
    return entry("640x480", 640, 480, 31468.75, 800, 525, 96, 2, 48, 33, "NN");
}

// An entry that differs from others in its name, flags, frequency, totals and size; its sync
// widths (40, 3), positions (24, 11) and polarities ("PN") are the same in every one.
inline ResolutionRecord timingEntry(const char* name, const char* flags, double hfreq, int htotal,
                                    int vtotal, int hwidth, int vheight) {
    return entry(name, hwidth, vheight, hfreq, htotal, vtotal, 40, 3, 24, 11, "PN", flags);
}
