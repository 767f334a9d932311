#pragma once
// The scaler's numbers of the parameters the program names in its code: one home for every
// data-type id. A data type is a number from DT_FIRST to DT_LAST; the parameter database names the
// rest.

// The range of data types and of channels.
constexpr int DT_FIRST = 128;
constexpr int DT_LAST = 256;

// Inputs, outputs and the front panel.
constexpr int DT_OUTPUT_IMAGE = 129; // the output image's entry, written beside 131
constexpr int DT_MAIN_INPUT = 130;
constexpr int DT_OUTPUT_RESOLUTION = 131;
constexpr int DT_SHRINK = 135; // the picture-in-picture size, in percent
constexpr int DT_GENLOCK = 147;
constexpr int DT_GENLOCK_INPUT = 164;
constexpr int DT_PREVIEW_INPUT = 165;
constexpr int DT_BUTTON_OPTION = 170;
constexpr int DT_INPUT_SELECT = 172;
constexpr int DT_H_CENTER = 218;
constexpr int DT_V_CENTER = 219;
constexpr int DT_OUTPUT_ASPECT = 224;
constexpr int DT_OUTPUT_TYPE = 226;
constexpr int DT_PREVIEW_LOCK = 246;
constexpr int DT_AUTOSET = 254;

// What the scaler is and holds.
constexpr int DT_SCALER_TYPE = 196;
constexpr int DT_VERSION = 210; // the firmware version: the read the link opens with
constexpr int DT_RESOLUTION_COUNT = 216;
constexpr int DT_TESTCARD_COUNT = 217;

// The status the poll reads.
constexpr int DT_FREQUENCY = 136;
constexpr int DT_LINES = 137;
constexpr int DT_TEMPERATURE = 205;
constexpr int DT_FAN_SPEED = 206;
constexpr int DT_YEAR = 211;
constexpr int DT_MONTH = 212;
constexpr int DT_DAY = 213;
constexpr int DT_HOURS = 215;
constexpr int DT_FILM_MODE = 227;

// The presets, on the preset's number as channel.
constexpr int DT_PRESET = 241;
constexpr int DT_PRESET_VALUE = 242;
constexpr int DT_PRESET_TYPE = 243;
constexpr int DT_PRESET_COUNT = 244;
