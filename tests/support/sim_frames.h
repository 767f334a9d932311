#pragma once
// A test that answers the simulator's parameter frames itself (a refusal, a damaged answer, none at
// all): the simulator's input is taken up to its first CR as one frame, and the frame is answered
// with what the test's function returns for it; input without a CR yet waits for the rest.
//
//   answerFrames(sim, [&](const QByteArray& frame) {
//       return frame == "F8000C444\r" ? QByteArray() : sim.parameterAnswer(frame);
//   });

#include "scaler_sim.h"

#include <QByteArray>
#include <functional>
#include <utility>

// `answer` gets each frame with its CR; an empty answer leaves the frame unanswered.
inline void answerFrames(q5sim::ScalerSim& sim,
                         std::function<QByteArray(const QByteArray& frame)> answer) {
    sim.setHandler('F', [answer = std::move(answer)](const QByteArray& in) {
        q5sim::ScalerSim::Handled h;
        const qsizetype cr = in.indexOf('\r');
        if (cr < 0)
            return h;
        h.consumed = cr + 1;
        h.answer = answer(in.left(cr + 1));
        return h;
    });
}
