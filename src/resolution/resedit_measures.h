#pragma once
// The resolution editor's measures, shared by its layout and its table: the table's twelve
// columns (title and design width in twips, in the order of the fields).

namespace ResEditMeasures {

constexpr int Columns = 12;
constexpr int ColumnTwips[Columns] = {2100, 630, 690, 615, 600, 600, 585, 555, 495, 465, 450, 460};
constexpr const char* ColumnTitles[Columns] = {"Name",   "HWidth", "VHeight", "HFreq",
                                               "HTotal", "VTotal", "HSync",   "VSync",
                                               "HPos",   "VPos",   "Sync",    "Flags"};

} // namespace ResEditMeasures
