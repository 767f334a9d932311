#pragma once
// The text of a resolution data file as the program writes it: its header lines, and one data line
// (without its CR LF) for 640 x 480 at 60 Hz as the scaler's table holds it.

#include <QByteArray>

inline const QByteArray kResolutionHeader =
    "Resolution Data File (c) Lark Tessel Ltd\r\n"
    "                        1\r\n"
    "2003 - 8 - 1\r\n"
    "\r\n"
    "Name                      Flags   HWidth  VHeight HFreq   Vfreq   HTotal  "
    "VTotal  HSync   VSync   HPos    VPos    Misc\r\n"
    "\r\n";

inline const QByteArray kResolutionVgaLine =
    "640x480                   R       640     480     31468.750       800     "
    "525     96      2       48      33      NN      ";
