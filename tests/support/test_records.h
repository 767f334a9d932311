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

// The 640 x 480 entry of the shipped table.
inline ResolutionRecord vga() {
    ResolutionRecord r;
    r.Name = QStringLiteral("640x480");
    r.Flags = QStringLiteral("R");
    r.HWidth = 640;
    r.VHeight = 480;
    r.HFreq = 31468.75;
    r.HTotal = 800;
    r.VTotal = 525;
    r.HSync = 96;
    r.VSync = 2;
    r.HPos = 48;
    r.VPos = 33;
    r.Sync = QStringLiteral("NN");
    return r;
}

// An entry that differs from others in its name, flags, frequency, totals and size; its sync
// widths (40, 3), positions (24, 11) and polarities ("PN") are the same in every one.
inline ResolutionRecord timingEntry(const char* name, const char* flags, double hfreq, int htotal,
                                    int vtotal, int hwidth, int vheight) {
    ResolutionRecord e;
    e.Name = QString::fromLatin1(name);
    e.Flags = QString::fromLatin1(flags);
    e.HFreq = hfreq;
    e.HTotal = int16_t(htotal);
    e.VTotal = int16_t(vtotal);
    e.HSync = 40;
    e.VSync = 3;
    e.HWidth = int16_t(hwidth);
    e.VHeight = int16_t(vheight);
    e.HPos = 24;
    e.VPos = 11;
    e.Sync = QStringLiteral("PN");
    return e;
}
