#pragma once
// How long the program waits on the scaler, in milliseconds: every answer deadline of the link,
// the parameter protocol, the block transfers and the boot loader in one value, held by the link
// (ScalerLink::timings()). The defaults are the scaler's own timing.
//
// Two kinds of wait: a deadline ends as soon as its answer is complete and only a peer that does
// not answer makes it run out; a listen collects whatever comes for its whole time. A test rig
// raises the deadlines (patient()) so that a busy machine cannot fail an exchange the
// peer does answer; a test of a time-out sets a short deadline against a peer that stays silent.

#include <initializer_list>

// The boot loader's waits (the firmware's name and version, the restart, the upload).
struct FirmwareTimings {
    int queryMs = 100;        // deadline: name and version queries
    int resetAckMs = 400;     // deadline: acknowledgement of the restart
    int resetListenMs = 1000; // listen: anything at all when the acknowledgement did not come
    int identListenMs = 5000; // listen: identification after a restart on its own
    int idListenMs = 10000;   // listen: identification before an upload
    int startMs = 1000;       // deadline: "S" after "U"
    int readyMs = 9999;       // deadline: "A" after "Y"
    int blockMs = 9999;       // deadline: the answer to each block
};

struct LinkTimings {
    // Opening a TCP link: the connection is made or refused.
    int connectMs = 3000;
    // A parameter read's answer line or a write's acknowledgement.
    int answerMs = 100;
    // The resolution table: the acknowledgement of its start frame and of each page written, the
    // count of resolutions, each page read.
    int resolutionStartMs = 1000;
    int resolutionPageAckMs = 200;
    int resolutionCountMs = 100;
    int resolutionPageReadMs = 5000;
    // Test cards: the acknowledgement of each block sent, each block read, the count of cards.
    int testcardAckMs = 200;
    int testcardBlockReadMs = 1000;
    int testcardCountMs = 300;
    FirmwareTimings firmware;

    // Timings for a machine whose threads may wait long for their turn: every deadline 20 s, the
    // listens as they are.
    static LinkTimings patient() { return LinkTimings().withDeadlinesAtLeast(20000); }

    // The same timings with every deadline at least `ms`; the listens keep theirs.
    LinkTimings withDeadlinesAtLeast(int ms) const {
        LinkTimings t = *this;
        for (int* deadline : {&t.connectMs, &t.answerMs, &t.resolutionStartMs,
                              &t.resolutionPageAckMs, &t.resolutionCountMs, &t.resolutionPageReadMs,
                              &t.testcardAckMs, &t.testcardBlockReadMs, &t.testcardCountMs,
                              &t.firmware.queryMs, &t.firmware.resetAckMs, &t.firmware.startMs,
                              &t.firmware.readyMs, &t.firmware.blockMs})
            if (*deadline < ms)
                *deadline = ms;
        return t;
    }
};
