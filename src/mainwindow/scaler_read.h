#pragma once
// Reading every value of the scaler into the panel under the progress window ("Reading
// Settings"), with the menus, the panel and the status poll off meanwhile, and showing the values
// afterwards. A start-up that loaded no setup runs it as soon as the link first comes on-line, so
// the table of zeros it starts with is replaced before the operator can change anything.

class frm_Main;

// False when the read ended on an abort or a stopped error (the values read so far are kept).
bool Main_ReadScalerSettings(frm_Main& window);
